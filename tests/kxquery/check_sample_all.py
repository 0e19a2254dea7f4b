#!/usr/bin/env python3
"""kxquery --all on the stand-in's built-in sample prints exactly sample-all.txt, and the
README shows exactly that text: the one place where the sample's values are written down."""

import difflib
import os
import sys

import kxfwscan_control
from readme_sample import sample_block
from windows_program import kxquery

# The stand-in's sample, beside the sample record that gives these values.
EXPECTED_FILE = os.environ["KX_SAMPLE_ALL"]


def differences(expected, actual, label):
    return "".join(difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                        "sample-all.txt", label))


def main():
    with open(EXPECTED_FILE, "rb") as file:
        expected = file.read()
    failures = []

    # The built-in sample, whatever record or result this environment would choose.
    result = kxquery("--all", env={kxfwscan_control.RECORD: None, kxfwscan_control.RESULT: None})
    if result.returncode != 0 or result.stderr:
        failures.append(f"kxquery --all: exit {result.returncode}, stderr {result.stderr!r}")
    if result.stdout != expected:
        failures.append(differences(expected.decode("latin-1"), result.stdout.decode("latin-1"),
                                    "kxquery --all"))

    shown = sample_block()
    if shown != expected.decode("utf-8"):
        failures.append("README's sample block is not sample-all.txt:\n" +
                        differences(expected.decode("utf-8"), shown, "README.md"))

    for failure in failures:
        print(failure, file=sys.stderr)
    print("ok: kxquery --all prints sample-all.txt, as the README shows" if not failures
          else "FAIL")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
