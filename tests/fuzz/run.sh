#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded time.
#   tests/fuzz/run.sh [seconds per target] [target...]     (default 15 s each, every target)
# Targets: save_reader (the save file), login_reply (the login reply after deciphering), sdk_config (the
# SDK configuration text) and content_tables (the data tables and the scene values).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-15}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(save_reader login_reply sdk_config content_tables)
out=build/fuzz
mkdir -p "$out/generated"
# The version header CMake writes, for the engine sources that read it.
version=$(sed -n 's/^project(fogbound VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
sed -e "s/@FOGBOUND_DISPLAY_NAME@/Fogbound/" -e "s/@PROJECT_VERSION@/$version/" cmake/version.h.in \
  > "$out/generated/fogbound_version.h"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. -I"$out/generated")
spdlog=(-DSPDLOG_SHARED_LIB -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -lspdlog -lfmt -pthread)

build() {
  local name=$1
  shift
  clang++ "${flags[@]}" "tests/fuzz/${name}_fuzz.cpp" "$@" -o "$out/${name}_fuzz"
}

for t in "${targets[@]}"; do
  mkdir -p "$out/corpus_$t"
  case "$t" in
    save_reader)
      build save_reader game/flow/save_file.cpp game/flow/save_extras.cpp game/flow/save_tree.cpp \
        engine/number_text.cpp -lpugixml
      # Mutations start from a real save's shape.
      cp tests/data/save/*.xml "$out/corpus_$t/" 2>/dev/null || true
      ;;
    login_reply)
      build login_reply game/flow/login_reply.cpp
      printf '{"uid":123456789,"down":false}' > "$out/corpus_$t/reply"
      ;;
    sdk_config)
      build sdk_config sdk/core/zindo_sdk_config.cpp sdk/core/zindo_common.cpp sdk/core/utf8.cpp \
        engine/crypto.cpp engine/log.cpp engine/dispatch.cpp "${spdlog[@]}" -lcrypto
      # An odd first byte reads the configuration JSON itself.
      printf '\001{"appName":"Fogbound","androidInfo":{"rid":"r","maxKey":"m"},"iosInfo":null}' \
        > "$out/corpus_$t/json"
      ;;
    content_tables)
      build content_tables game/core/tables.cpp game/core/content_check.cpp game/core/scene_values.cpp \
        engine/assets.cpp engine/files.cpp engine/log.cpp "${spdlog[@]}"
      cp content/*.json "$out/corpus_$t/"
      ;;
    *)
      echo "unknown fuzz target $t" >&2
      exit 2
      ;;
  esac
  echo "== $t: $seconds s"
  "$out/${t}_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$out/corpus_$t"
done
