#!/usr/bin/env python3
"""The fuzz build takes its coverage from this system's own code, not from its libraries'
(coverage-ignorelist.txt). Reads a fuzzer's code with objdump: a function has coverage guards
when it counts into the __sancov_cntrs section, where libFuzzer's inline 8-bit counters lie.
Each function named must have them; no function of the standard library, Boost or nlohmann
may have any.

Usage: check_coverage_guards.py OBJDUMP FUZZER FUNCTION..."""

import re
import subprocess
import sys

COUNTERS = "__sancov_cntrs"
LIBRARY_NAMESPACES = ("std::", "__gnu_cxx::", "boost::", "nlohmann::")
_FUNCTION_LABEL = re.compile(r"^[0-9a-f]+ <(.*)>:$")
# GNU objdump's note of the address a %rip-relative operand names: "# 22f746 <symbol+0x6>".
_ADDRESS_NOTE = re.compile(r"# ([0-9a-f]+) <")


def qualified_name(signature):
    """The function's name without its return type, parameters, template arguments or ABI
    tags; a thunk's is the name of the function it leads to."""
    name, depth = "", 0
    for character in re.sub(r"\[abi:\w+\]", "", signature).partition("(")[0]:
        depth += {"<": 1, ">": -1}.get(character, 0)
        name += character if depth == 0 and character not in "<>" else ""
    return name.split(" ")[-1]


def counters(objdump, fuzzer):
    headers = subprocess.run([objdump, "-h", fuzzer], check=True, capture_output=True,
                             text=True).stdout
    for line in headers.splitlines():
        fields = line.split()
        if len(fields) > 3 and fields[1] == COUNTERS:
            start = int(fields[3], 16)
            return range(start, start + int(fields[2], 16))
    sys.exit("%s has no %s section: it has no coverage instrumentation" % (fuzzer, COUNTERS))


def guarded_functions(objdump, fuzzer):
    """The names of the functions that count into the counters."""
    section = counters(objdump, fuzzer)
    code = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", fuzzer], check=True,
                          capture_output=True, text=True, errors="replace").stdout
    guarded, function = set(), ""
    for line in code.splitlines():
        label = _FUNCTION_LABEL.match(line)
        if label:
            function = qualified_name(label.group(1))
            continue
        note = _ADDRESS_NOTE.search(line)
        if note and int(note.group(1), 16) in section:
            guarded.add(function)
    return guarded


def main(objdump, fuzzer, ours):
    guarded = guarded_functions(objdump, fuzzer)
    failures = ["%s has no coverage guards" % name for name in ours if name not in guarded]
    failures += ["%s has coverage guards, though it is library code" % name
                 for name in sorted(guarded) if name.startswith(LIBRARY_NAMESPACES)]
    print("%s: %d functions with coverage guards" % (fuzzer, len(guarded)))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
