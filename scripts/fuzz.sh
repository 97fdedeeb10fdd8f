#!/usr/bin/env bash
# Builds the fuzzers with clang (in build-fuzz) and runs them for the given number of seconds
# (default 60), half each, on a copy of each one's seed corpus: the comparison fuzzer on fuzz/corpus, the
# three-way merge fuzzer on fuzz/merge-corpus. Exits non-zero when one finds a crash, a sanitizer
# report or a broken invariant; the input that did it is left in build-fuzz/artifacts. To replay
# one: build-fuzz/fuzz/comparison_fuzzer <file> (or merge_fuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
each=$(( seconds / 2 > 0 ? seconds / 2 : 1 )) # 0 would run without end
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON -DVX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target comparison_fuzzer merge_fuzzer
rm -rf "$build/corpus" "$build/merge-corpus" "$build/artifacts" "$build/tmp"
mkdir -p "$build/artifacts" "$build/tmp"
cp -r fuzz/corpus "$build/corpus"
cp -r fuzz/merge-corpus "$build/merge-corpus"
export TMPDIR="$PWD/$build/tmp"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in comparison:corpus merge:merge-corpus; do
    "$build/fuzz/${target%%:*}_fuzzer" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
        "$build/${target#*:}"
done
