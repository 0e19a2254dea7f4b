#!/usr/bin/env bash
# Checks the built provider DLL: 32-bit Intel PE, exactly one export (TN_GetValue, undecorated),
# and imports only from system DLLs, the host services library and the C++ runtime of the
# build's ABI, which it must import rather than carry.
# The DLLs it imports come from the build's reader of import tables (cmake/scripts/pe_imports.py).
# Usage: check-provider-image.sh DLL LLVM_OBJDUMP mingw|msvc PYTHON PE_IMPORTS_SCRIPT
set -euo pipefail
dll=$1
objdump=$2
runtime=$3
python=$4
pe_imports=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

declare -A allowed=(
    [mingw]='^(KERNEL32|msvcrt|api-ms-win-crt-[a-z0-9-]+|USER32|ADVAPI32|libstdc\+\+-6|libgcc_s_dw2-1|libwinpthread-1|HostServices)\.dll$'
    [msvc]='^(KERNEL32|ntdll|ucrtbase|api-ms-win-crt-[a-z0-9-]+|vcruntime140|msvcp140|HostServices)\.dll$'
)
declare -A needed=(
    [mingw]='libstdc++-6.dll HostServices.dll'
    [msvc]='msvcp140.dll vcruntime140.dll HostServices.dll'
)
# GCC's unwind tables: a GNU runtime linked in statically would bring them.
declare -A forbidden_sections=([mingw]='' [msvc]='.eh_frame')
[ -n "${allowed[$runtime]:-}" ] || fail "unknown runtime: $runtime"

file -b "$dll" | grep -q '^PE32 executable (DLL).*Intel 80386' || fail "not a PE32 i386 DLL: $(file -b "$dll")"

dump=$("$objdump" -p "$dll")
exports=$(awk '/^Export Table:/ {on=1; next} on && /^ *Ordinal +RVA +Name/ {rows=1; next}
               rows && NF == 3 && $1 ~ /^[0-9]+$/ {print $3; next} rows && NF < 2 {exit}' <<<"$dump")
[ "$exports" = "TN_GetValue" ] || fail "export table is not exactly TN_GetValue: [$exports]"

# The reader's DLL lines, without the names indented below each.
listing=$("$python" "$pe_imports" "$dll") || fail "cannot read its import table"
imports=$(grep -v '^ ' <<<"$listing" || true)
[ -n "$imports" ] || fail "no imports found"
while read -r name; do
    grep -Eiq "${allowed[$runtime]}" <<<"$name" || fail "unexpected import: $name"
done <<<"$imports"
for dll_name in ${needed[$runtime]}; do
    grep -qix "$dll_name" <<<"$imports" || fail "does not import $dll_name (static runtime or no host services?)"
done

sections=$("$objdump" -h "$dll" | awk '$1 ~ /^[0-9]+$/ {print $2}')
for section in ${forbidden_sections[$runtime]}; do
    ! grep -qx -- "$section" <<<"$sections" || fail "has a $section section: a GNU runtime is linked in"
done
echo "ok ($runtime): PE32 i386, exports [$exports], imports: $(tr '\n' ' ' <<<"$imports")"
