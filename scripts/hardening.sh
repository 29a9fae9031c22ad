#!/usr/bin/env bash
# The hardening run: the headless tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan), then every libFuzzer target (build-fuzz, clang) for a bounded time on a copy of its seed
# corpus. Any test failure, sanitizer report or fuzzer finding fails the run; a fuzzer's crashing input
# is kept in build-fuzz/findings/.
#
# FUZZ_SECONDS sets how long each target runs (60 by default). The end-to-end tests are left out: they
# drive the SDL program in an X server, whose libraries would want a sanitizer setup of their own; the
# headless tests run the same reader code.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

scripts/deps.sh

echo "== Headless tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIANTA_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs" --target folianta_tests
# One shard per core, side by side.
pids=()
for shard in $(seq 0 $((jobs - 1))); do
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard build-asan/tests/folianta_tests --gtest_brief=1 &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ]

echo "== Fuzz targets, ${fuzz_seconds} s each"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DFOLIANTA_SANITIZE=ON -DFOLIANTA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target folianta_fuzz
findings="$root/build-fuzz/findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets write their scratch files under TMPDIR: a memory file system where there is one.
scratch=$([ -d /dev/shm ] && echo /dev/shm || echo "$work")
for corpus in fuzz/corpus/*/; do
    target=$(basename "$corpus")
    cp -r "$corpus" "$work/$target"
    echo "-- fuzz_$target"
    log="$findings/$target.log"
    if ! TMPDIR=$scratch "build-fuzz/fuzz/fuzz_$target" "$work/$target" -max_total_time="$fuzz_seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz_$target failed: the input that broke it is in $findings"
        exit 1
    fi
    grep -E '^(Done|stat::peak_rss_mb)' "$log"
done
echo "== Hardening passed"
