#!/usr/bin/env bash
# Builds everything and runs every test: formatting, the native unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (built by g++ and by clang), a bounded
# libFuzzer run, one brief run of each benchmark, and the tests of both Windows builds (MinGW
# and the MSVC ABI) under Wine. Each tree is configured, built and tested through its preset in
# CMakePresets.json. KX_FUZZ_SECONDS sets how long each of the three fuzz targets runs (default
# 60); CTest runs them side by side when it has the jobs. KX_MSVC_STL_DIR names
# Microsoft's STL for the MSVC-ABI build, and KX_VCPKG_BASELINE_DIR the sources of its
# libraries (their defaults: cmake/modules/KxMsvcPrerequisites.cmake). CMAKE_BUILD_PARALLEL_LEVEL
# and CTEST_PARALLEL_LEVEL, where set, are the parallel jobs of the builds and of the tests
# (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

scripts/check-format.sh
windows_builds=(windows)
missing=$(cmake -P cmake/modules/KxMsvcPrerequisites.cmake 2>&1)
if [ -n "$missing" ]; then
    echo "== MSVC-ABI build skipped: $missing"
else
    windows_builds+=(msvc)
fi
scripts/build.sh sanitize fuzz native "${windows_builds[@]}"

echo "== native unit tests (ASan + UBSan)"
ctest --preset sanitize -j "$jobs"

echo "== clang build: unit tests and fuzzing (ASan + UBSan)"
ctest --preset fuzz -j "$jobs"
grep -h -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|DONE' \
    build/fuzz/Testing/Temporary/LastTest.log || true

echo "== native release build: unit tests and a benchmark smoke run"
ctest --preset native -j "$jobs"

echo "== Windows build under Wine, with its release packages (built by their tests' fixture)"
ctest --preset windows -j "$jobs"

if [[ " ${windows_builds[*]} " == *" msvc "* ]]; then
    echo "== MSVC-ABI build under Wine"
    ctest --preset msvc -j "$jobs"
fi
