#!/usr/bin/env bash
# Builds the Windows build and asks the provider for every value of the bundled sample
# record, through kxquery under Wine. Arguments go to kxquery; kxquery runs in the caller's
# folder, so that relative paths (--record kx.record) are the caller's.
# CMAKE_BUILD_PARALLEL_LEVEL, where set, is the number of parallel build jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" windows >/dev/null
exec "$root/build/windows/wine-run.sh" "$root/build/windows/bin/kxquery.exe" --all "$@"
