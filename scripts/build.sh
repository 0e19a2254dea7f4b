#!/usr/bin/env bash
# Configures and builds one or more build trees under build/, each through its preset in
# CMakePresets.json (build/<preset>).
# Usage: scripts/build.sh [windows|msvc|native|sanitize|fuzz]...   (default: windows native)
# CMAKE_BUILD_PARALLEL_LEVEL, where set, is the number of parallel jobs (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(windows native)
for preset in "${presets[@]}"; do
    # The MSVC-ABI tree takes Microsoft's STL from KX_MSVC_STL_DIR and its libraries' sources
    # from KX_VCPKG_BASELINE_DIR when they are set.
    folders=()
    if [ "$preset" = msvc ]; then
        [ -z "${KX_MSVC_STL_DIR:-}" ] || folders+=(-DKX_MSVC_STL_DIR="$KX_MSVC_STL_DIR")
        [ -z "${KX_VCPKG_BASELINE_DIR:-}" ] ||
            folders+=(-DKX_VCPKG_BASELINE_DIR="$(realpath "$KX_VCPKG_BASELINE_DIR")")
    fi
    cmake --preset "$preset" "${folders[@]}" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done
