#!/usr/bin/env python3
"""Gives every entry of the zip files named the owner uid 0 and gid 0, in place.

CMake 3.25's CPack writes the packaging user's own numeric ids into each entry's Unix extra
field (Info-ZIP's "ux"), so two users made zip files that differed in those bytes alone; CMake
4.3 and later write the CPACK_ARCHIVE_UID and CPACK_ARCHIVE_GID that the package rules set, 0.
This writes the same. Only those bytes change, in the local header and in the central directory
of each entry: no entry's data, time, permissions or order, and no length. A field of a kind
that CPack does not write, or a zip file it does not make (ZIP64, several disks), stops it.
Usage: zip_owner.py ZIP..."""

import struct
import sys

UNIX_OWNER = 0x7875
OTHER_OWNER_FIELDS = {0x000D: "PKWARE's Unix field", 0x5855: "Info-ZIP's old Unix field"}
END_OF_DIRECTORY = b"PK\x05\x06"
# The record without its comment, and with the longest comment there can be.
END_RECORD_SIZE = 22
END_RECORD_LIMIT = END_RECORD_SIZE + 0xFFFF
DIRECTORY_ENTRY = b"PK\x01\x02"
LOCAL_HEADER = b"PK\x03\x04"


class NotNormalisable(Exception):
    pass


def zero_owner(data, start, length, where):
    """Zeroes the uid and the gid of the Unix owner fields among the extra fields at start."""
    position, end = start, start + length
    while position + 4 <= end:
        tag, size = struct.unpack_from("<HH", data, position)
        body = position + 4
        if body + size > end:
            raise NotNormalisable("%s: an extra field runs past its end" % where)
        if tag in OTHER_OWNER_FIELDS:
            raise NotNormalisable("%s: %s, which CPack does not write" % (
                where, OTHER_OWNER_FIELDS[tag]))
        if tag == UNIX_OWNER:
            if size < 1 or data[body] != 1:
                raise NotNormalisable("%s: a Unix owner field of an unknown version" % where)
            field = body + 1
            for _ in ("uid", "gid"):
                width = data[field]
                if field + 1 + width > body + size:
                    raise NotNormalisable("%s: a Unix owner field cut short" % where)
                data[field + 1:field + 1 + width] = bytes(width)
                field += 1 + width
        position = body + size


def end_of_directory(data):
    """Where the end-of-central-directory record starts: the last signature whose record and
    comment end the file, just after the central directory it describes. The same bytes may
    stand inside an entry's data, or in the comment itself; -1 where there is none."""
    end = len(data)
    while True:
        end = data.rfind(END_OF_DIRECTORY, max(0, len(data) - END_RECORD_LIMIT), end)
        if end < 0:
            return end
        if end + END_RECORD_SIZE <= len(data):
            size, offset, comment = struct.unpack_from("<IIH", data, end + 12)
            if end + END_RECORD_SIZE + comment == len(data) and offset + size == end:
                return end


def normalise(data, name):
    """The zip file's bytes with every owner 0; raises NotNormalisable."""
    data = bytearray(data)
    end = end_of_directory(data)
    if end < 0:
        raise NotNormalisable("%s: no end of the central directory: not a zip file" % name)
    disk, first_disk, _, count, _, offset = struct.unpack_from("<HHHHII", data, end + 4)
    if disk or first_disk or count == 0xFFFF or offset == 0xFFFFFFFF:
        raise NotNormalisable("%s: a ZIP64 or multi-disk zip file" % name)
    for _ in range(count):
        if data[offset:offset + 4] != DIRECTORY_ENTRY:
            raise NotNormalisable("%s: a broken central directory" % name)
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, offset + 28)
        (local,) = struct.unpack_from("<I", data, offset + 42)
        entry = data[offset + 46:offset + 46 + name_length].decode("utf-8", "replace")
        zero_owner(data, offset + 46 + name_length, extra_length, "%s: %s" % (name, entry))
        if data[local:local + 4] != LOCAL_HEADER:
            raise NotNormalisable("%s: %s: no local header where the directory says"
                                  % (name, entry))
        local_name, local_extra = struct.unpack_from("<HH", data, local + 26)
        zero_owner(data, local + 30 + local_name, local_extra, "%s: %s" % (name, entry))
        offset += 46 + name_length + extra_length + comment_length
    return bytes(data)


def main(paths):
    for path in paths:
        with open(path, "rb") as file:
            data = file.read()
        try:
            normalised = normalise(data, path)
        except NotNormalisable as problem:
            print("zip_owner.py: %s" % problem, file=sys.stderr)
            return 1
        if normalised != data:
            with open(path, "r+b") as file:
                file.write(normalised)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
