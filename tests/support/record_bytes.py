"""Builds crafted 448-byte records with fields set by name, for the tests that hand records to
the Windows programs. The offsets and widths are this file's own, typed from the record's
documented layout (docs/integrating.md's key tables and the ranges between their fields that
nothing reads), not taken from the production code, so that a wrong offset there shows up as a wrong
value. Every byte no setter writes is zero, as the provider hands the record over."""

import struct

RECORD_SIZE = 448
ENTRIES_OFFSET = 256
ENTRY_SIZE = 48
ENTRY_COUNT = 4

# The record's own fields and unread ranges in offset order, up to the component table, named
# as kxquery --explain names them: (offset, width, name).
RECORD_FIELDS = [(0, 4, "size"), (4, 4, "reserved4"), (8, 8, "firmwareVersion"),
                 (16, 8, "reserved16"), (24, 4, "chipsetVersion"), (28, 4, "globalChipId"),
                 (32, 32, "systemManufacturer"), (64, 4, "kxbxFwuConfig"),
                 (68, 4, "capabilities"), (72, 4, "enabledCapabilities"),
                 (76, 16, "reserved76"), (92, 8, "kxbxVersion"), (100, 4, "reserved100"),
                 (104, 4, "platformAttributes"), (108, 16, "oemId"), (124, 2, "firmwareSize"),
                 (126, 4, "reserved126"), (130, 4, "criticalHotfixDescriptor"),
                 (134, 122, "reserved134")]
# One component entry's fields, offsets within the entry.
ENTRY_FIELDS = [(0, 4, "code"), (4, 4, "flags"), (8, 8, "firmwareVersion"),
                (16, 4, "currentInstId"), (20, 4, "currentUpvVersion"),
                (24, 4, "expectedInstId"), (28, 4, "expectedUpvVersion"), (32, 16, "reserved32")]


def _spans(fields, size, what):
    """The table by name, once it is seen to hold each byte of [0, size) exactly once: the
    tables are typed by hand, and a slip would leave a gap or an overlap."""
    end = 0
    for offset, width, name in fields:
        if offset != end:
            raise AssertionError("%s: %s starts at %d, not %d" % (what, name, offset, end))
        end = offset + width
    if end != size:
        raise AssertionError("%s: the fields end at %d, not %d" % (what, end, size))
    return {name: (offset, width) for offset, width, name in fields}


_RECORD = _spans(RECORD_FIELDS, ENTRIES_OFFSET, "record")
_ENTRY = _spans(ENTRY_FIELDS, ENTRY_SIZE, "entry")


def entry_offset(entry):
    if not 0 <= entry < ENTRY_COUNT:
        raise IndexError("there are four component entries")
    return ENTRIES_OFFSET + ENTRY_SIZE * entry


class Record:
    """Record(capabilities=7, systemManufacturer=b"Contoso").set_entry(0, code=b"LOCL", flags=1)

    A value is an integer for a field of two or four bytes, four numbers for a version field,
    or bytes, NUL-filled to the field's width as a discovery library writes a text."""

    def __init__(self, **fields):
        self._data = bytearray(RECORD_SIZE)
        self.set(size=RECORD_SIZE, **fields)

    def set(self, **fields):
        for name, value in fields.items():
            self._put(_RECORD[name], value)
        return self

    def set_entry(self, entry, **fields):
        base = entry_offset(entry)
        for name, value in fields.items():
            offset, width = _ENTRY[name]
            self._put((base + offset, width), value)
        return self

    def set_part(self, name, index, data):
        """data from index on within a field or an unread range."""
        return self._put_within(_RECORD[name], index, data)

    def set_entry_part(self, entry, name, index, data):
        offset, width = _ENTRY[name]
        return self._put_within((entry_offset(entry) + offset, width), index, data)

    def __bytes__(self):
        return bytes(self._data)

    _INTEGERS = {2: "<H", 4: "<I"}

    def _put(self, span, value):
        offset, width = span
        if isinstance(value, int):
            struct.pack_into(self._INTEGERS[width], self._data, offset, value)
        elif isinstance(value, tuple):
            if width != 8:
                raise ValueError("not a version field")
            struct.pack_into("<4H", self._data, offset, *value)
        else:
            self._put_within(span, 0, bytes(value).ljust(width, b"\0"))

    def _put_within(self, span, index, data):
        offset, width = span
        if index < 0 or index + len(data) > width:
            raise ValueError("%d bytes at %d do not fit in %d" % (len(data), index, width))
        self._data[offset + index:offset + index + len(data)] = data
        return self


def record(manufacturer=b"Contoso", fw_version=(1, 2, 3, 4), capabilities=7, entries=(), unread=(),
           entry_unread=()):
    """The bytes of a record for the kxquery tests. entries: (code, flags) per entry from the
    first, each with firmware version 5.6.7.8 and instance 100 + its index; unread: (range,
    index, bytes) within the record's unread ranges; entry_unread: (entry, range, index, bytes)
    within an entry's."""
    built = Record(firmwareVersion=fw_version, systemManufacturer=manufacturer,
                   capabilities=capabilities)
    for index, (code, flags) in enumerate(entries):
        built.set_entry(index, code=code, flags=flags, firmwareVersion=(5, 6, 7, 8),
                        currentInstId=100 + index)
    for part in unread:
        built.set_part(*part)
    for part in entry_unread:
        built.set_entry_part(*part)
    return bytes(built)
