#!/usr/bin/env bash
# The checks of the sources that need no build, one function each, run in the order of
# `checks`. Each lists the tracked files it covers through tracked_files, and fails with a
# message when it cannot list them, finds none, or lacks its tool: a check that checked
# nothing never passes. No check reads standard input.
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

fail() {
    echo "format: $*" >&2
    exit 1
}

need() {
    command -v "$1" >/dev/null || fail "$1 not found: run scripts/setup.sh"
}

# The files git tracks that match the patterns given, one a line; never an empty list.
tracked_files() {
    need git
    local files
    files=$(git ls-files -- "$@" 2>&1) ||
        fail "cannot list the files ($files): run it in a git clone of the project"
    [ -n "$files" ] || fail "no tracked file matches $*: nothing to check"
    printf '%s\n' "$files"
}

# C and C++ sources against the root .clang-format, with the clang-format it is written for.
check_cpp_format() {
    local formatter=clang-format-14 listed sources
    need "$formatter"
    listed=$(tracked_files '*.cpp' '*.h' '*.c')
    mapfile -t sources <<<"$listed"
    "$formatter" --dry-run --Werror "${sources[@]}"
    echo "format: ${#sources[@]} C and C++ files clean"
}

checks=(check_cpp_format)
for check in "${checks[@]}"; do
    "$check"
done
