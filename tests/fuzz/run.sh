#!/usr/bin/env bash
# Builds the save-reader fuzz target with clang's libFuzzer and runs it for a bounded time.
#   tests/fuzz/run.sh [seconds]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
out=build/fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. \
  tests/fuzz/save_reader_fuzz.cpp game/flow/save_file.cpp -lpugixml -o "$out/save_reader_fuzz"
# Seed the corpus with a real save so mutations start from the file's own shape.
cp tests/data/save/*.xml "$out/corpus/" 2>/dev/null || true
"$out/save_reader_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$out/corpus"
