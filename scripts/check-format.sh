#!/usr/bin/env bash
# Fails when a source file differs from what clang-format makes of it, or a Python file breaks
# flake8's rules (.flake8).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${sources[@]}"
echo "format: ${#sources[@]} files clean"
mapfile -t python < <(git ls-files '*.py')
flake8 "${python[@]}"
echo "python style (flake8): ${#python[@]} files clean"
