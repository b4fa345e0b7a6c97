#!/usr/bin/env bash
# Builds the web page into build/web: the libraries first (cached), then the game with em++.
#   FOGBOUND_WEB_SETTINGS=FILE  settings to pack (default: the desktop game's own settings file, so the
#                               page and the dev server share origins and secrets; created if absent)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
OUT=$ROOT/build/web
JOBS=${JOBS:-8}

# Debian's emscripten optimises with the acorn module of node-acorn, which node does not find alone.
acorn_pkg=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)
[ -n "$acorn_pkg" ] || { echo "web: node-acorn is not installed" >&2; exit 1; }
export NODE_PATH=$(dirname "$(dirname "$acorn_pkg")")${NODE_PATH:+:$NODE_PATH}

# The libraries outlive a clone: every checkout on this machine shares one cache of them.
DEPS=${FOGBOUND_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/fogbound/web-deps}
tools/web/build-deps.sh "$DEPS"
mkdir -p "$OUT"

settings=${FOGBOUND_WEB_SETTINGS:-${XDG_CONFIG_HOME:-$HOME/.config}/fogbound/settings.json}
if [ ! -f "$settings" ]; then
  # The desktop game writes fresh settings for the dev server on its first run; one headless frame does.
  echo "web: creating $settings"
  game=""
  for b in build/debug/app/fogbound build/release/app/fogbound; do [ -x "$b" ] && game=$b && break; done
  if [ -z "$game" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$JOBS" --target fogbound >/dev/null
    game=build/release/app/fogbound
  fi
  data=$(mktemp -d)
  "$game" --headless --frames 1 --settings "$settings" --data-dir "$data" >/dev/null
  rm -rf "$data"
fi

emcmake cmake -S . -B "$OUT/obj" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFOGBOUND_WEB_DEPS="$DEPS/prefix" -DFOGBOUND_WEB_OUT="$OUT" \
  -DFOGBOUND_WEB_SETTINGS="$(realpath "$settings")" >"$OUT/configure.log" 2>&1 ||
  { tail -n 30 "$OUT/configure.log"; exit 1; }
cmake --build "$OUT/obj" -j "$JOBS" --target fogbound_web
echo "web: built $OUT (index.html, fogbound.js, fogbound.wasm, fogbound.data)"
