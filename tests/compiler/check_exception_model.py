#!/usr/bin/env python3
"""Every C++ module of an MSVC-style build compiles with /EHs and without c: TN_GetValue is
extern "C" and lets the host's exceptions pass, and /EHsc would let the compiler assume that
no extern "C" function throws. Read from the build's compile_commands.json, the commands the
build really runs, so that no target's or source's own options are missed.

Usage: check_exception_model.py <compile_commands.json> <project source folder>"""

import json
import os
import re
import shlex
import sys

CXX_SOURCES = (".cpp", ".cc", ".cxx")
# /EH followed by letters, each one switched off by a '-' after it: /EHs, /EHsc, /EHs-c-, -EHa.
EH_OPTION = re.compile(r"^[/-]EH([a-z-]+)$")
WANTED = {"s": True, "c": False, "a": False}


def exception_model(arguments):
    """The letters the /EH options leave on, the last option for a letter winning."""
    model = {}
    for argument in arguments:
        option = EH_OPTION.match(argument)
        if option:
            for letter, off in re.findall(r"([a-z])(-?)", option.group(1)):
                model[letter] = not off
    return model


def shown(model):
    return "/EH" + "".join(letter for letter, on in sorted(model.items()) if on) if model else \
        "no /EH option"


def main(commands_file, source_folder):
    with open(commands_file, encoding="utf-8") as file:
        entries = json.load(file)
    project = os.path.realpath(source_folder) + os.sep
    checked, third_party, failures = 0, 0, []
    for entry in entries:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not source.endswith(CXX_SOURCES):
            continue
        # GoogleTest's own build sets its own options; no code of it calls an extern "C"
        # function of ours.
        if not source.startswith(project):
            third_party += 1
            continue
        checked += 1
        arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        model = exception_model(arguments)
        if any(model.get(letter, False) != on for letter, on in WANTED.items()):
            failures.append("%s: %s" % (os.path.relpath(source, project), shown(model)))
    provider = os.path.join(project, "provider", "KXProvider.cpp")
    if not any(os.path.realpath(os.path.join(e["directory"], e["file"])) == provider
               for e in entries):
        failures.append("provider/KXProvider.cpp is not among the compile commands")
    for failure in failures:
        print("not /EHs:", failure, file=sys.stderr)
    print("%s: %d C++ modules of the project checked, %d of GoogleTest's left to its own build"
          % ("FAIL" if failures else "ok", checked, third_party))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
