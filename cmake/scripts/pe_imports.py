#!/usr/bin/env python3
"""The DLLs a 32-bit PE image imports from and the names it imports from each by name, read
from its import table: the package README step lists the host services' names with it, and
the image check of the tests the DLLs. The standard library alone, so that each tree runs it
with the Python 3 it finds, the Visual Studio tree on Windows too.

    pe_imports.py <image>

prints each DLL as the table spells it, one a line, and below each, indented by four spaces,
the names imported from it by name, in the table's order. It exits with 1 and a message that
names the image when the file is no 32-bit PE image or its table leads outside the file or
outside the sections' raw data."""

import struct
import sys

PE_HEADER_POINTER_AT = 0x3C
MZ = 0x5A4D
PE_SIGNATURE = 0x00004550
PE32_MAGIC = 0x10B
# Offsets from the PE signature, and from the optional header.
SECTION_COUNT_AT = 6
OPTIONAL_SIZE_AT = 20
OPTIONAL_HEADER_AT = 24
IMPORT_DIRECTORY_AT = 104
SECTION_HEADER_SIZE = 40
DESCRIPTOR_SIZE = 20
ORDINAL_FLAG = 0x80000000
# No DLL or function name comes near it; a name without its NUL in reach is refused.
NAME_LIMIT = 512


class ImageError(Exception):
    pass


class PeFile:
    def __init__(self, path, data):
        self.path = path
        self.data = data
        self.sections = []

    def number(self, offset, size, part):
        """The little-endian number of size bytes (2 or 4) at a file offset."""
        if offset + size > len(self.data):
            raise ImageError("%s: ends inside its %s (offset %d)" % (self.path, part, offset))
        return struct.unpack_from("<H" if size == 2 else "<I", self.data, offset)[0]

    def text(self, offset):
        """The NUL-terminated name at a file offset."""
        end = self.data.find(b"\0", offset, offset + NAME_LIMIT)
        if end < 0:
            raise ImageError("%s: no end to the name at offset %d" % (self.path, offset))
        return self.data[offset:end]

    def file_offset(self, address):
        """The file offset of a relative virtual address. Only a section's raw data is in the
        file: its VirtualSize says nothing of that (some linkers write 0), and past the raw
        data the section is zeros in memory, not the bytes that follow in the file."""
        for start, raw_size, raw_at in self.sections:
            if start <= address < start + raw_size:
                return address - start + raw_at
        raise ImageError("%s: address %d lies in no section" % (self.path, address))

    def import_table(self):
        """The import table's address (0 where there is none), with the sections read."""
        if self.number(0, 2, "headers") != MZ:
            raise ImageError("%s is no PE image" % self.path)
        header = self.number(PE_HEADER_POINTER_AT, 4, "headers")
        optional = header + OPTIONAL_HEADER_AT
        if (self.number(header, 4, "headers") != PE_SIGNATURE or
                self.number(optional, 2, "headers") != PE32_MAGIC):
            raise ImageError("%s is no 32-bit PE image" % self.path)
        count = self.number(header + SECTION_COUNT_AT, 2, "headers")
        section = optional + self.number(header + OPTIONAL_SIZE_AT, 2, "headers")
        table = self.number(optional + IMPORT_DIRECTORY_AT, 4, "headers")
        for at in range(section, section + count * SECTION_HEADER_SIZE, SECTION_HEADER_SIZE):
            self.sections.append(tuple(self.number(at + field, 4, "headers")
                                       for field in (12, 16, 20)))
        return table

    def names(self, entries):
        """The names of a lookup table's entries, leaving out those imported by ordinal."""
        names = []
        at = self.file_offset(entries)
        while True:
            entry = self.number(at, 4, "import table")
            if entry == 0:
                return names
            if not entry & ORDINAL_FLAG:
                # A hint/name entry: the 16-bit hint, then the name.
                names.append(self.text(self.file_offset(entry) + 2))
            at += 4

    def imports(self):
        """(DLL, [names]) for each import descriptor, in the table's order."""
        table = self.import_table()
        # An image that imports nothing may have no import table at all.
        if table == 0:
            return []
        imports = []
        at = self.file_offset(table)
        while True:
            lookup, _, _, name, address = (self.number(at + 4 * field, 4, "import table")
                                           for field in range(5))
            if name == 0 and address == 0:
                return imports
            # Without a lookup table the address table, unbound in the file, holds the entries.
            entries = lookup or address
            imports.append((self.text(self.file_offset(name)), self.names(entries)))
            at += DESCRIPTOR_SIZE


def main(arguments):
    if len(arguments) != 2:
        print("usage: pe_imports.py <image>", file=sys.stderr)
        return 2
    path = arguments[1]
    try:
        with open(path, "rb") as file:
            imports = PeFile(path, file.read()).imports()
    except OSError as error:
        print("%s: %s" % (path, error.strerror), file=sys.stderr)
        return 1
    except ImageError as error:
        print(error, file=sys.stderr)
        return 1
    # The names as the file holds them, with LF alone on Windows too.
    listing = b"".join(dll + b"\n" + b"".join(b"    " + name + b"\n" for name in names)
                       for dll, names in imports)
    sys.stdout.buffer.write(listing)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
