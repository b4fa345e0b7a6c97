#!/usr/bin/env bash
# The browser test of the web build (tests/web/browser_test.mjs) in Debian's chromium, driven over the
# DevTools protocol by puppeteer-core from npm (which downloads no browser). Builds the web page first
# (quick once the libraries are cached). Skips, saying why, without chromium or emscripten.
#   tools/web/browser-test.sh [DEVSERVER_BINARY]     FOGBOUND_WEB_TEST_TIMEOUT=seconds (default 300)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
devserver=${1:-$ROOT/build/debug/tools/devserver/fogbound-devserver}
chromium=${CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$chromium" ]; then echo "browser test: skipped (no chromium at $chromium)"; exit 0; fi
if ! command -v emcc >/dev/null || ! command -v npm >/dev/null; then
  echo "browser test: skipped (emscripten or npm missing; ./dev web installs emscripten)"
  exit 0
fi
[ -x "$devserver" ] || { echo "browser test: no dev server at $devserver" >&2; exit 1; }

tools/web/build-web.sh
settings=${FOGBOUND_WEB_SETTINGS:-${XDG_CONFIG_HOME:-$HOME/.config}/fogbound/settings.json}
(cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; })
out=$ROOT/build/web-test
mkdir -p "$out"
timeout_s=${FOGBOUND_WEB_TEST_TIMEOUT:-300}
CHROMIUM=$chromium timeout $((timeout_s + 30)) node tests/web/browser_test.mjs --web build/web \
  --devserver "$devserver" --settings "$settings" --out "$out" --timeout "$timeout_s"
