#!/usr/bin/env bash
# Builds the Windows build and asks the provider for every value of the bundled sample
# record, through kxquery under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh windows >/dev/null
exec build/windows/wine-run.sh build/windows/bin/kxquery.exe --all "$@"
