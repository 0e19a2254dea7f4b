#!/usr/bin/env bash
# Writes an MSVC import library (NAME.lib) for one of Wine's own i386 DLLs, as Visual Studio's
# SDK would provide it. The export names come from the DLL itself; the @N decorations of
# stdcall functions (KERNEL32's, for one), which the DLL does not carry, from Wine's MinGW
# import library. Those MinGW libraries cannot be used directly: libmsvcp140.a has no
# C++-mangled names and libucrtbase.a no malloc.
# Usage: make-import-library.sh NAME OUTPUT_FOLDER LLVM_BIN_FOLDER
set -euo pipefail
name=$1
out=$2
llvm=$3
wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
[ -f "$wine_dlls/$name.dll" ] || { echo "$wine_dlls/$name.dll not found: install wine32:i386" >&2; exit 1; }
[ -f "$wine_dlls/lib$name.a" ] || { echo "$wine_dlls/lib$name.a not found: install libwine-dev:i386" >&2; exit 1; }
mkdir -p "$out"

# Export table rows are "ordinal [RVA] name"; the header row has no number in front.
"$llvm/llvm-objdump" -p "$wine_dlls/$name.dll" |
    awk '/Export Table/ {on = 1; next} on && NF >= 2 && $1 ~ /^[0-9]+$/ {
             n = ($2 ~ /^0x/) ? $3 : $2; if (n != "") print n }' >"$out/$name.names"
"$llvm/llvm-nm" "$wine_dlls/lib$name.a" 2>/dev/null |
    awk '$2 == "T" && $3 ~ /^_[^?].*@[0-9]+$/ { print substr($3, 2) }' |
    sort -u >"$out/$name.decorated"
{
    echo "LIBRARY $name.dll"
    echo "EXPORTS"
    awk 'FILENAME == ARGV[1] { plain = $0; sub(/@[0-9]+$/, "", plain); decorated[plain] = $0; next }
         { print "    " (($0 in decorated) ? decorated[$0] : $0) }' \
        "$out/$name.decorated" "$out/$name.names"
} >"$out/$name.def"
"$llvm/llvm-dlltool" -m i386 -k -d "$out/$name.def" -l "$out/$name.lib"
