#!/usr/bin/env bash
# Checks the built provider DLL: 32-bit Intel PE, exactly one export (TN_GetValue), and
# imports only from system DLLs, the shared C++ runtime and the host services library.
set -euo pipefail
dll=$1
objdump=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

file -b "$dll" | grep -q '^PE32 executable (DLL).*Intel 80386' || fail "not a PE32 i386 DLL: $(file -b "$dll")"

dump=$("$objdump" -p "$dll")
exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[ \t]*\[ *[0-9]+\]/ {print $NF; next} on {exit}' <<<"$dump")
[ "$exports" = "TN_GetValue" ] || fail "export table is not exactly TN_GetValue: [$exports]"

allowed='^(KERNEL32|msvcrt|api-ms-win-crt-[a-z0-9-]+|USER32|ADVAPI32|libstdc\+\+-6|libgcc_s_dw2-1|libwinpthread-1|HostServices)\.dll$'
imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump")
[ -n "$imports" ] || fail "no imports found"
while read -r name; do
    grep -Eiq "$allowed" <<<"$name" || fail "unexpected import: $name"
done <<<"$imports"
for needed in libstdc++-6.dll HostServices.dll; do
    grep -qx "$needed" <<<"$imports" || fail "does not import $needed (static runtime or no host services?)"
done
echo "ok: PE32 i386, exports [$exports], imports: $(tr '\n' ' ' <<<"$imports")"
