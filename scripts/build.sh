#!/usr/bin/env bash
# Configures and builds one or more build trees under build/, each through its preset in
# CMakePresets.json (build/<preset>).
# Usage: scripts/build.sh [windows|msvc|native|sanitize|fuzz]...   (default: windows native)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(windows native)
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
done
