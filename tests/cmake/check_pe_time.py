#!/usr/bin/env python3
"""The PE header of each image given carries the time given, in seconds since 1970: for the
x86-64 fixture none (0), as for every MinGW image, whatever SOURCE_DATE_EPOCH holds; its
linker would read that variable otherwise, and warn of one set but empty.

Usage: check_pe_time.py TIME IMAGE..."""

import sys

import pefile


def main(expected, paths):
    failures = 0
    for path in paths:
        stamp = pefile.PE(path, fast_load=True).FILE_HEADER.TimeDateStamp
        print("%s: TimeDateStamp %d, expected %d" % (path, stamp, expected))
        failures += stamp != expected
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        sys.exit(__doc__)
    sys.exit(main(int(sys.argv[1]), sys.argv[2:]))
