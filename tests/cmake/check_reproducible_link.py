#!/usr/bin/env python3
"""Each image an MSVC-ABI tree links carries no link time: lld-link and link.exe given /Brepro
write a hash of the output in the header's time and say so with a debug directory entry of
type IMAGE_DEBUG_TYPE_REPRO; without it the header holds the time of the link.

Usage: check_reproducible_link.py <image>..."""

import struct
import sys

DEBUG_DIRECTORY = 6
DEBUG_ENTRY_SIZE = 28
DEBUG_TYPE_REPRO = 16


def debug_types(path):
    """The types of the debug directory's entries of a PE32 image."""
    with open(path, "rb") as file:
        data = file.read()
    pe_at = struct.unpack_from("<I", data, 0x3c)[0]
    section_count, _, _, _, optional_size = struct.unpack_from("<HIIIH", data, pe_at + 6)
    optional_at = pe_at + 24
    if struct.unpack_from("<H", data, optional_at)[0] != 0x10b:
        raise ValueError("%s: no PE32 image" % path)
    address, size = struct.unpack_from("<II", data, optional_at + 96 + 8 * DEBUG_DIRECTORY)
    for index in range(section_count):
        section = optional_at + optional_size + 40 * index
        start, raw_size, raw_at = struct.unpack_from("<III", data, section + 12)
        if start <= address < start + raw_size:
            at = address - start + raw_at
            return [struct.unpack_from("<I", data, at + offset + 12)[0]
                    for offset in range(0, size, DEBUG_ENTRY_SIZE)]
    return []


def main(images):
    failures = [image for image in images if DEBUG_TYPE_REPRO not in debug_types(image)]
    for image in failures:
        print("carries its link time (no /Brepro):", image, file=sys.stderr)
    print("%s: %d images checked" % ("FAIL" if failures else "ok", len(images)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    sys.exit(main(sys.argv[1:]))
