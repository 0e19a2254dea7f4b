#!/usr/bin/env python3
"""The PE header of each image given carries the build's one time (KX_SOURCE_DATE_EPOCH): for
the x86-64 fixture, whose linker reads SOURCE_DATE_EPOCH itself (and warns of one that is set
but empty, which means unset everywhere else), the build passes its own.

Usage: check_pe_time.py EPOCH IMAGE..."""

import sys

import pefile


def main(epoch, paths):
    failures = 0
    for path in paths:
        stamp = pefile.PE(path, fast_load=True).FILE_HEADER.TimeDateStamp
        print("%s: TimeDateStamp %d, the build's time %d" % (path, stamp, epoch))
        failures += stamp != epoch
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        sys.exit(__doc__)
    sys.exit(main(int(sys.argv[1]), sys.argv[2:]))
