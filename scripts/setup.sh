#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12. Safe to run again: it installs only
# what is missing. apt's own output goes to build/setup-apt.log; on failure its last lines
# are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make g++ file python3 procps
    g++-mingw-w64-i686 wine wine32:i386
    libboost-dev googletest libcli11-dev nlohmann-json3-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    clang-tools-14 lld-14 llvm-14 libwine-dev:i386 gcc-mingw-w64-x86-64
    python3-pefile flake8
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: everything is installed"
    exit 0
fi

# sudo resets the environment, so the variable that keeps debconf from asking is passed
# through env, which every sudo policy allows.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: not root and no sudo: install as root" >&2; exit 1; }
    as_root=(sudo "${as_root[@]}")
fi

mkdir -p build
log=build/setup-apt.log
: >"$log"
run_logged() {
    if ! "${as_root[@]}" "$@" >>"$log" 2>&1; then
        echo "setup: '$*' failed; the last lines of $log:" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
}

echo "setup: installing ${missing[*]} (apt's output: $log)"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    run_logged dpkg --add-architecture i386
fi
run_logged apt-get update -q
run_logged apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done"
