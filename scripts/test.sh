#!/usr/bin/env bash
# Builds everything and runs every test: formatting, the native unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (built by g++ and by clang), a bounded
# libFuzzer run, one brief run of each benchmark, and the tests of both Windows builds (MinGW
# and the MSVC ABI) under Wine. KX_FUZZ_SECONDS sets the fuzzing time (default 60);
# KX_MSVC_STL_DIR names Microsoft's STL for the MSVC-ABI build (default ../shared/msvc-wine/stl).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/check-format.sh
windows_builds=(windows)
if [ -f "${KX_MSVC_STL_DIR:-../shared/msvc-wine/stl}/inc/yvals_core.h" ]; then
    windows_builds+=(msvc)
else
    echo "== MSVC-ABI build skipped: no Microsoft STL at ${KX_MSVC_STL_DIR:-../shared/msvc-wine/stl} (set KX_MSVC_STL_DIR; README, Deploying)"
fi
scripts/build.sh sanitize fuzz native "${windows_builds[@]}"

echo "== native unit tests (ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize -j "$jobs" --output-on-failure

echo "== clang build: unit tests and fuzzing (ASan + UBSan)"
ctest --test-dir build/fuzz -j "$jobs" --output-on-failure
grep -h -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|DONE' \
    build/fuzz/Testing/Temporary/LastTest.log || true

echo "== native release build: unit tests and a benchmark smoke run"
ctest --test-dir build/native -j "$jobs" --output-on-failure

for build in "${windows_builds[@]}"; do
    echo "== Windows build under Wine: build/$build"
    ctest --test-dir "build/$build" -j "$jobs" --output-on-failure
done
