#!/usr/bin/env bash
# Builds the comparison fuzzer with clang (in build-fuzz) and runs it for the given number of
# seconds (default 60) on a copy of the seed corpus in fuzz/corpus. Exits non-zero when it finds a
# crash, a sanitizer report or a broken invariant; the input that did it is left in
# build-fuzz/artifacts. To replay one: build-fuzz/fuzz/comparison_fuzzer <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON -DVX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target comparison_fuzzer
rm -rf "$build/corpus" "$build/artifacts" "$build/tmp"
mkdir -p "$build/artifacts" "$build/tmp"
cp -r fuzz/corpus "$build/corpus"
export TMPDIR="$PWD/$build/tmp"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/comparison_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus"
