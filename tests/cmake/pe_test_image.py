"""Small 32-bit Windows images for the tests of the build-time PE reader, laid out as a linker
lays them out: DOS header, PE header, one section at address 0x1000 holding the import
descriptors, their lookup and address tables, the hint/name entries and the DLL names, and
optionally bytes after the section's raw data (as a signature's certificate table stands
there). Each knob gives one thing some linker writes, or one edge of the file."""

import struct

PE_AT = 0x80
OPTIONAL_AT = PE_AT + 24
OPTIONAL_SIZE = 224
IMPORT_DIRECTORY_AT = OPTIONAL_AT + 104
SECTION_AT = OPTIONAL_AT + OPTIONAL_SIZE
RAW_AT = 0x200
SECTION_ADDRESS = 0x1000
DESCRIPTOR_SIZE = 20
ORDINAL_FLAG = 0x80000000


class Image:
    """imports: (DLL name, [imported name, or ordinal number]) in the table's order.
    lookup_tables=False leaves each descriptor without its lookup table, as some linkers do:
    the import address table, unbound in the file, holds the same entries. virtual_size
    replaces the section's VirtualSize (the raw data's size by default); table_last puts the
    descriptors after everything else, so that the closing one ends the section."""

    def __init__(self, imports, lookup_tables=True, virtual_size=None, table_last=False,
                 after=b""):
        self.imports = imports
        self.lookup_tables = lookup_tables
        self.virtual_size = virtual_size
        self.table_last = table_last
        self.after = after

    def named_imports(self):
        """What the reader must give: each DLL with the names imported by name."""
        return [(dll, [name for name in names if isinstance(name, str)])
                for dll, names in self.imports]

    def section(self):
        """The section's raw data and the address of its import table."""
        table_size = DESCRIPTOR_SIZE * (len(self.imports) + 1)
        data = bytearray(b"" if self.table_last else bytes(table_size))

        def place(blob):
            address = SECTION_ADDRESS + len(data)
            data.extend(blob)
            return address

        hint_names = [[place(struct.pack("<H", 0) + name.encode() + b"\0" +
                             b"\0" * ((len(name) + 1) % 2))
                       if isinstance(name, str) else ORDINAL_FLAG | name for name in names]
                      for _, names in self.imports]
        tables = [struct.pack("<%dI" % (len(entries) + 1), *entries, 0) for entries in hint_names]
        lookups = [place(table) if self.lookup_tables else 0 for table in tables]
        addresses = [place(table) for table in tables]
        dll_names = [place(dll.encode() + b"\0") for dll, _ in self.imports]
        table_at = place(bytes(table_size)) if self.table_last else SECTION_ADDRESS
        for index, fields in enumerate(zip(lookups, dll_names, addresses)):
            lookup, name, address = fields
            struct.pack_into("<IIIII", data, table_at - SECTION_ADDRESS + DESCRIPTOR_SIZE * index,
                             lookup, 0, 0, name, address)
        return bytes(data), table_at

    def raw_end(self):
        """The address just past the section's raw data."""
        return SECTION_ADDRESS + len(self.section()[0])

    def bytes(self):
        data, table_at = self.section()
        image = bytearray(RAW_AT)
        struct.pack_into("<H", image, 0, 0x5a4d)  # "MZ"
        struct.pack_into("<I", image, 0x3c, PE_AT)
        struct.pack_into("<IHH", image, PE_AT, 0x00004550, 0x14c, 1)
        struct.pack_into("<H", image, PE_AT + 20, OPTIONAL_SIZE)
        struct.pack_into("<H", image, OPTIONAL_AT, 0x10b)
        struct.pack_into("<I", image, OPTIONAL_AT + 92, 16)
        struct.pack_into("<II", image, IMPORT_DIRECTORY_AT, table_at,
                         DESCRIPTOR_SIZE * (len(self.imports) + 1))
        virtual_size = len(data) if self.virtual_size is None else self.virtual_size
        struct.pack_into("<8sIIII", image, SECTION_AT, b".idata", virtual_size,
                         SECTION_ADDRESS, len(data), RAW_AT)
        return bytes(image) + data + self.after


def put16(image, offset, value):
    """The image with a 16-bit little-endian value written at a file offset."""
    changed = bytearray(image)
    struct.pack_into("<H", changed, offset, value)
    return bytes(changed)


def put32(image, offset, value):
    changed = bytearray(image)
    struct.pack_into("<I", changed, offset, value)
    return bytes(changed)
