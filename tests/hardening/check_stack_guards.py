#!/usr/bin/env python3
"""Each DLL's stack guard (MinGW: the variable __stack_chk_guard, found by its symbol) or cookie
(MSVC ABI: the load configuration's SecurityCookie) holds, in a process that loaded it, another
value than the one its file starts with, and another from process to process: it was seeded at
load. Wine's loader seeds the MSVC-ABI cookies weakly: on a loaded two-core machine two
processes in a row got the same ones. So three runs that all agree are a guard that is not
seeded.

Usage: check_stack_guards.py mingw|msvc NM PROBE DLL..."""

import os
import subprocess
import sys

import pefile

from windows_program import run, windows_path

GUARD_SYMBOL = "___stack_chk_guard"


def guard_address(abi, nm, path, pe):
    """The guard's virtual address, or None where the image has none."""
    if abi == "msvc":
        pe.parse_data_directories(directories=[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]])
        config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
        return config.struct.SecurityCookie if config else None
    symbols = subprocess.run([nm, path], check=True, capture_output=True, text=True).stdout
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == GUARD_SYMBOL:
            return int(fields[0], 16)
    return None


def main(abi, nm, probe, paths):
    failures, arguments, initial = [], [], {}
    for path in paths:
        pe = pefile.PE(path, fast_load=True)
        address = guard_address(abi, nm, path, pe)
        if address is None:
            failures.append("%s: no stack guard found" % path)
            continue
        offset = address - pe.OPTIONAL_HEADER.ImageBase
        # A guard in .bss has no bytes in the file: it starts as 0.
        stored = pe.get_dword_at_rva(offset)
        initial[path] = stored if stored is not None else 0
        arguments += [windows_path(path), "%x" % offset]
    runs = []
    for _ in range(3):
        result = run(probe, *arguments)
        if result.returncode != 0:
            sys.exit("%s failed: %s" % (probe, result.stderr.decode("latin-1")))
        runs.append([int(value, 16) for value in result.stdout.decode("ascii").split()])
    for index, path in enumerate(initial):
        seen = [run_values[index] for run_values in runs]
        print("%s: 0x%08x in the file, %s in three processes" % (
            os.path.basename(path), initial[path], ", ".join("0x%08x" % value for value in seen)))
        if initial[path] in seen:
            failures.append("%s: the guard keeps the value of the file" % path)
        if len(set(seen)) == 1:
            failures.append("%s: the guard is the same in three processes" % path)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 5 or sys.argv[1] not in ("mingw", "msvc"):
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))
