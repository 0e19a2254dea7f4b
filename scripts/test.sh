#!/usr/bin/env bash
# Builds everything and runs every test: formatting, the native unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (built by g++ and by clang), a bounded
# libFuzzer run, one brief run of each benchmark, and the Windows builds' tests under Wine.
# Each tree is configured, built and tested through its preset in CMakePresets.json.
# KX_FUZZ_SECONDS sets the fuzzing time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

trees=(sanitize fuzz native windows)
# The MSVC-ABI tree, where its toolchain is there.
msvc=false
if [ -f cmake/msvc-i686.cmake ]; then
    msvc=true
    trees+=(msvc)
fi

scripts/check-format.sh
scripts/build.sh "${trees[@]}"

echo "== native unit tests (ASan + UBSan)"
ctest --preset sanitize -j "$jobs"

echo "== clang build: unit tests and fuzzing (ASan + UBSan)"
ctest --preset fuzz -j "$jobs"
grep -h -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|DONE' \
    build/fuzz/Testing/Temporary/LastTest.log || true

echo "== native release build: unit tests and a benchmark smoke run"
ctest --preset native -j "$jobs"

echo "== Windows build under Wine, with its release packages"
cmake --build --preset windows --target package >/dev/null
ctest --preset windows -j "$jobs"

if $msvc; then
    echo "== MSVC-ABI build under Wine"
    ctest --preset msvc -j "$jobs"
fi
