#!/usr/bin/env bash
# Configures and builds one or more build trees under build/.
# Usage: scripts/build.sh [windows|msvc|native|sanitize|fuzz]...   (default: windows native)
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

flavours=("$@")
[ ${#flavours[@]} -gt 0 ] || flavours=(windows native)
for flavour in "${flavours[@]}"; do
    case $flavour in
    windows) build build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake ;;
    msvc) build build/msvc -DCMAKE_TOOLCHAIN_FILE=cmake/msvc-i686.cmake \
              ${KX_MSVC_STL_DIR:+-DKX_MSVC_STL_DIR="$KX_MSVC_STL_DIR"} ;;
    native) build build/native ;;
    sanitize) build build/sanitize -DKX_SANITIZE=ON -DKX_BENCHMARKS=OFF ;;
    fuzz) build build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
              -DKX_FUZZ=ON -DKX_SANITIZE=ON -DKX_BENCHMARKS=OFF \
              -DKX_FUZZ_SECONDS="${KX_FUZZ_SECONDS:-60}" ;;
    *) echo "unknown build: $flavour" >&2; exit 2 ;;
    esac
done
