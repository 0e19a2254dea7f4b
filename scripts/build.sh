#!/usr/bin/env bash
# Configures and builds one or more build trees under build/, each through its preset in
# CMakePresets.json (build/<preset>).
# Usage: scripts/build.sh [windows|msvc|native|sanitize|fuzz]...   (default: windows native)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(windows native)
for preset in "${presets[@]}"; do
    # The MSVC-ABI tree takes Microsoft's STL from KX_MSVC_STL_DIR when it is set.
    stl=()
    if [ "$preset" = msvc ] && [ -n "${KX_MSVC_STL_DIR:-}" ]; then
        stl=(-DKX_MSVC_STL_DIR="$KX_MSVC_STL_DIR")
    fi
    cmake --preset "$preset" "${stl[@]}" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
done
