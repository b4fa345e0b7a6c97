#!/usr/bin/env bash
# The Debian package as a player gets it. Steps:
#   build BUILD_DIR OUT_DIR     make the package from the build tree into OUT_DIR
#   play OUT_DIR SCRIPT         unpack it into a fresh root and play from there
#   lintian OUT_DIR             no lintian errors or warnings
#   metadata OUT_DIR            the desktop entry and the metainfo validate; the icons have their sizes
# Exits 77 (skipped) only when a packaging tool is missing from this machine.
set -uo pipefail

step=$1
out=$2
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
need() { for t in "$@"; do command -v "$t" >/dev/null || skip "$t is not installed"; done; }
deb() {
  local found=("$out"/fogbound_*.deb)
  [ -f "${found[0]}" ] || fail "no package in $out"
  echo "${found[0]}"
}
unpack() {
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  dpkg-deb -x "$(deb)" "$root" || fail "dpkg-deb -x"
}

case "$step" in
  build)
    need cpack dpkg-deb dpkg-shlibdeps
    rm -rf "$out" && mkdir -p "$out"
    cpack -G DEB --config "$3/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
    version=$(sed -n 's/^#define FOGBOUND_VERSION "\(.*\)"$/\1/p' "$3/generated/fogbound_version.h")
    name="fogbound_${version}_$(dpkg --print-architecture).deb"
    [ -f "$out/$name" ] || fail "expected $name, got: $(ls "$out")"
    depends=$(dpkg-deb -f "$out/$name" Depends)
    for d in fonts-dejavu-core fonts-noto-color-emoji libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 libpng16-16; do
      [[ ", $depends," == *", $d"[\ ,]* ]] || fail "Depends lacks $d: $depends"
    done
    ;;
  play)
    need dpkg-deb
    unpack
    game="$root/usr/games/fogbound"
    [ "$("$game" --version)" = "Fogbound $(dpkg-deb -f "$(deb)" Version)" ] || fail "--version: $("$game" --version)"
    (cd "$root" && "$game" --headless --seed 5 --script "$3" --data-dir "$root/data" --settings "$root/settings.json") \
      || fail "the unpacked game did not play its script to the end"
    grep -q "content: $root/usr/share/games/fogbound/content\$" "$root/data/fogbound.log" \
      || fail "content not taken from the unpacked root: $(grep 'content:' "$root/data/fogbound.log")"
    [ -s "$root/data/my.xml" ] || fail "no save file in the data folder"
    grep -q '"cards"' "$root/played.json" || fail "no dump with cards"
    # With a window (under Xvfb) it finds its fonts and draws a frame.
    if command -v xvfb-run >/dev/null; then
      SDL_AUDIODRIVER=dummy xvfb-run -a "$game" --screenshot "$root/shot.png" --frames 30 --data-dir "$root/data" \
        --settings "$root/settings.json" >/dev/null 2>&1 || fail "windowed run"
      grep -q "fonts: text /.*DejaVuSans.ttf, bold /.*DejaVuSans-Bold.ttf, emoji /.*NotoColorEmoji.ttf" \
        "$root/data/fogbound.log" || fail "fonts: $(grep 'fonts' "$root/data/fogbound.log")"
      [ -s "$root/shot.png" ] || fail "no screenshot"
    else
      echo "note: xvfb-run is not installed; the windowed run was left out"
    fi
    # A broken installed settings default: one line naming it, status 1. Not JSON, or a value of the wrong type.
    defaults="$root/usr/share/games/fogbound/content/settings.default.json"
    for text in '{"game_server_origin": ' '{"game_server_origin": 5}'; do
      echo "$text" >"$defaults"
      # A first start: no settings of the player's own override the build's.
      rm -f "$root/first.json"
      "$game" --headless --data-dir "$root/data" --settings "$root/first.json" 2>"$root/err"
      status=$?
      [ $status -eq 1 ] || fail "status $status with the defaults $text"
      [ "$(wc -l <"$root/err")" -eq 1 ] && grep -qF "$defaults" "$root/err" || fail "defaults $text: $(cat "$root/err")"
    done
    # Installed content gone: one line naming where it looked, status 1.
    rm -rf "$root/usr/share/games/fogbound/content"
    "$game" --headless --data-dir "$root/data" --settings "$root/settings.json" 2>"$root/err"
    status=$?
    [ $status -eq 1 ] || fail "status $status without content"
    [ "$(wc -l <"$root/err")" -eq 1 ] || fail "not one line: $(cat "$root/err")"
    grep -q "tried $root/usr/share/games/fogbound/content\$" "$root/err" || fail "$(cat "$root/err")"
    ;;
  lintian)
    need lintian
    # Warnings fail too: every one left would need a reason.
    lintian --fail-on error,warning "$(deb)" || fail "lintian"
    ;;
  metadata)
    need dpkg-deb desktop-file-validate appstreamcli
    unpack
    desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
    appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
    # Every theme icon is a PNG of the size its folder names.
    icons=("$root"/usr/share/icons/hicolor/*/apps/fogbound.png)
    [ ${#icons[@]} -ge 4 ] && [ -f "${icons[0]}" ] || fail "theme icons: ${icons[*]}"
    for icon in "${icons[@]}"; do
      size=$(basename "$(dirname "$(dirname "$icon")")")
      [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
      w=$((16#$(od -An -tx1 -j16 -N4 "$icon" | tr -d ' \n')))
      h=$((16#$(od -An -tx1 -j20 -N4 "$icon" | tr -d ' \n')))
      [ "${w}x${h}" = "$size" ] || fail "$icon is ${w}x${h}"
    done
    ;;
  *)
    fail "unknown step $step"
    ;;
esac
echo "ok: $step"
