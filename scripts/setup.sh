#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12. Safe to run again: it installs only
# what is missing.
set -euo pipefail

packages=(
    cmake make g++ file python3 procps
    g++-mingw-w64-i686 wine wine32:i386
    libboost-dev googletest libcli11-dev nlohmann-json3-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    clang-tools-14 lld-14 llvm-14 libwine-dev:i386 gcc-mingw-w64-x86-64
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

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
