#!/usr/bin/env bash
# Builds the native libraries of the web build from Debian's source packages with
# Debian's emscripten. Emscripten's own ports fetch from the internet, which we
# cannot rely on, so every library comes from `apt-get source` instead.
#
#   tools/web/build-deps.sh [DEPS_DIR]     (default ~/.cache/fogbound/web-deps)
#
# Results go to DEPS_DIR/prefix; each library leaves a stamp holding its source
# version and flags, so a second run only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
DEPS=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/fogbound/web-deps}
mkdir -p "$DEPS"
DEPS=$(cd "$DEPS" && pwd)
SRC=$DEPS/src
PREFIX=$DEPS/prefix
STAMPS=$DEPS/stamps
JOBS=${JOBS:-8}
EMVER=$(emcc --version 2>/dev/null | sed -n 1p)
mkdir -p "$SRC" "$PREFIX" "$STAMPS"

# The game uses threads (network, reports, attribution), so every object is built
# for shared memory; a library without -pthread would refuse to link.
CFLAGS_WEB="-O2 -pthread"
export CFLAGS="$CFLAGS_WEB" CXXFLAGS="$CFLAGS_WEB" LDFLAGS="-pthread"
export EM_PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig
export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # node-acorn, for emscripten at -O1 and above

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# apt-get source needs deb-src lines for the suites the binaries come from.
ensure_deb_src() {
  if apt-get source --print-uris -qq zlib >/dev/null 2>&1; then return 0; fi
  echo "web deps: adding deb-src lines for the installed suites"
  local file=/etc/apt/sources.list.d/fogbound-deb-src.sources
  local tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$file" ] && continue
    # Keep only stanzas of the Debian archives; third-party repositories carry no sources.
    awk 'BEGIN{RS="";ORS="\n\n"} /Types:[^\n]*deb/ && /URIs: *http[s]?:\/\/deb\.debian\.org/ {gsub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb +[^[]*deb\.debian\.org' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
    [ -s "$tmp.list" ] && $SUDO install -m 644 "$tmp.list" /etc/apt/sources.list.d/fogbound-deb-src.list
  fi
  [ -s "$tmp" ] && $SUDO install -m 644 "$tmp" "$file"
  rm -f "$tmp" "$tmp.list"
  $SUDO apt-get update -qq
}

# Unpacks Debian's source of PKG once; prints the source folder.
fetch_source() {
  local pkg=$1
  local dir
  dir=$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n1 || true)
  if [ -z "$dir" ]; then
    rm -rf "$SRC/$pkg" && mkdir -p "$SRC/$pkg"
    # The newest version may be an update whose sources the mirror lacks; the
    # release's own version is then the fallback.
    (cd "$SRC/$pkg" && { apt-get source -qq "$pkg" || apt-get source -qq "$pkg/bookworm"; }) >&2
    dir=$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)
    [ -n "$dir" ] || { echo "web deps: no source for $pkg" >&2; return 1; }
  fi
  echo "$dir"
}

# True when PKG was built from the same source and flags already.
up_to_date() {
  local pkg=$1 dir=$2
  local want="$(basename "$dir") $CFLAGS_WEB $EMVER"
  [ -f "$STAMPS/$pkg" ] && [ "$(cat "$STAMPS/$pkg")" = "$want" ]
}
stamp() {
  local pkg=$1 dir=$2
  echo "$(basename "$dir") $CFLAGS_WEB $EMVER" >"$STAMPS/$pkg"
}

cmake_lib() {
  local pkg=$1
  shift
  local dir
  dir=$(fetch_source "$pkg")
  if up_to_date "$pkg" "$dir"; then echo "web deps: $pkg up to date"; return 0; fi
  echo "web deps: building $pkg ($(basename "$dir"))"
  local b=$DEPS/build/$pkg
  rm -rf "$b"
  emcmake cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >"$DEPS/$pkg.log" 2>&1 ||
    { tail -n 40 "$DEPS/$pkg.log"; return 1; }
  cmake --build "$b" -j "$JOBS" >>"$DEPS/$pkg.log" 2>&1 || { tail -n 40 "$DEPS/$pkg.log"; return 1; }
  cmake --install "$b" >>"$DEPS/$pkg.log" 2>&1 || { tail -n 40 "$DEPS/$pkg.log"; return 1; }
  stamp "$pkg" "$dir"
}

build_zlib() {
  local dir
  dir=$(fetch_source zlib)
  if up_to_date zlib "$dir"; then echo "web deps: zlib up to date"; return 0; fi
  echo "web deps: building zlib ($(basename "$dir"))"
  local b=$DEPS/build/zlib
  # Debian's zlib source drops the Windows files its CMake script names, so the
  # library is built with zlib's own configure, in a copy of the tree.
  rm -rf "$b" && mkdir -p "$(dirname "$b")" && cp -r "$dir" "$b"
  (cd "$b" && emconfigure ./configure --static --prefix="$PREFIX" >"$DEPS/zlib.log" 2>&1 &&
    emmake make -j "$JOBS" libz.a >>"$DEPS/zlib.log" 2>&1 &&
    emmake make install >>"$DEPS/zlib.log" 2>&1) || { tail -n 40 "$DEPS/zlib.log"; return 1; }
  stamp zlib "$dir"
}

build_sqlite() {
  local dir
  dir=$(fetch_source sqlite3)
  if up_to_date sqlite3 "$dir"; then echo "web deps: sqlite3 up to date"; return 0; fi
  echo "web deps: building sqlite3 ($(basename "$dir"))"
  local b=$DEPS/build/sqlite3
  rm -rf "$b" && mkdir -p "$b"
  # The amalgamation is generated with the host compiler and tclsh; only the
  # one source file is then compiled for the web.
  (cd "$b" && "$dir/configure" --disable-tcl --disable-readline >"$DEPS/sqlite3.log" 2>&1 &&
    make -j "$JOBS" sqlite3.c >>"$DEPS/sqlite3.log" 2>&1) || { tail -n 40 "$DEPS/sqlite3.log"; return 1; }
  emcc $CFLAGS_WEB -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5=0 \
    -c "$b/sqlite3.c" -o "$b/sqlite3.o" >>"$DEPS/sqlite3.log" 2>&1 || { tail -n 40 "$DEPS/sqlite3.log"; return 1; }
  rm -f "$PREFIX/lib/libsqlite3.a"
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$PREFIX/include/" 2>/dev/null || cp "$b/sqlite3.h" "$PREFIX/include/"
  stamp sqlite3 "$dir"
}

build_openssl() {
  local dir
  dir=$(fetch_source openssl)
  if up_to_date openssl "$dir"; then echo "web deps: openssl up to date"; return 0; fi
  echo "web deps: building openssl libcrypto ($(basename "$dir"))"
  local b=$DEPS/build/openssl
  rm -rf "$b" && mkdir -p "$b"
  # No assembly (there is no wasm flavour), no engines or loadable modules; the
  # seed comes from /dev/urandom, which emscripten backs with the browser's
  # crypto.getRandomValues.
  (cd "$b" && CC=emcc AR=emar RANLIB=emranlib CFLAGS="$CFLAGS_WEB" \
    perl "$dir/Configure" linux-generic32 no-asm no-shared no-dso no-engine no-afalgeng \
      no-ui-console no-tests --with-rand-seed=devrandom \
      --prefix="$PREFIX" --openssldir="$PREFIX/ssl" >"$DEPS/openssl.log" 2>&1 &&
    make -j "$JOBS" build_generated >>"$DEPS/openssl.log" 2>&1 &&
    make -j "$JOBS" libcrypto.a >>"$DEPS/openssl.log" 2>&1) || { tail -n 40 "$DEPS/openssl.log"; return 1; }
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  cp "$b/libcrypto.a" "$PREFIX/lib/"
  cp -r "$dir/include/openssl" "$PREFIX/include/"
  cp "$b"/include/openssl/*.h "$PREFIX/include/openssl/"
  stamp openssl "$dir"
}

ensure_deb_src

build_zlib
cmake_lib libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$PREFIX" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
# The emoji font is colour bitmaps (PNG inside the font), so FreeType needs libpng.
cmake_lib freetype -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" \
  -DPNG_LIBRARY="$PREFIX/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$PREFIX/include"
cmake_lib harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF \
  -DHB_HAVE_ICU=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GOBJECT=OFF
cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON
cmake_lib libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON
cmake_lib box2d -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_lib pugixml -DPUGIXML_BUILD_TESTS=OFF
build_sqlite
build_openssl

# Header-only libraries come from the desktop's Debian packages, exactly as they build there.
mkdir -p "$PREFIX/include"
for h in nlohmann spdlog fmt; do
  [ -d "/usr/include/$h" ] || { echo "web deps: /usr/include/$h missing (./dev installs it)" >&2; exit 1; }
  ln -sfn "/usr/include/$h" "$PREFIX/include/$h"
done
echo "web deps: ready in $PREFIX"
touch "$DEPS/complete"
