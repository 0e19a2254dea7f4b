"""Reads the version resource (VS_VERSIONINFO) of a PE file by walking the file itself, so that
the check does not rest on the tools that wrote the resource or on the Windows API."""

import struct

RT_VERSION = 16
FIXED_INFO_SIGNATURE = 0xFEEF04BD


def _align4(offset):
    return (offset + 3) & ~3


class PeFile:
    def __init__(self, data):
        self.data = data
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[header:header + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, header + 6)
        optional = header + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", data, directories + 8 * 2)[0]
        self.sections = []
        for index in range(sections):
            entry = optional + optional_size + 40 * index
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA 0x%x is in no section" % rva)

    def _entries(self, directory):
        named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
        for index in range(named + numbered):
            yield struct.unpack_from("<II", self.data, directory + 16 + 8 * index)

    def resource(self, type_id):
        """The data of the first resource of this type, or None."""
        if self.resource_rva == 0:
            return None
        root = self.offset(self.resource_rva)
        node = None
        for name, target in self._entries(root):
            if name == type_id:
                node = target
        # Type, name, language: take the first name and language.
        for _ in range(2):
            if node is None or not node & 0x80000000:
                return None
            node = next((t for _, t in self._entries(root + (node & 0x7FFFFFFF))), None)
        rva, size = struct.unpack_from("<II", self.data, root + node)
        start = self.offset(rva)
        return self.data[start:start + size]


def _node(blob, offset):
    length, value_length, text = struct.unpack_from("<HHH", blob, offset)
    key_end = offset + 6
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[offset + 6:key_end].decode("utf-16-le")
    value_start = _align4(key_end + 2)
    value = blob[value_start:value_start + value_length * (2 if text else 1)]
    children = []
    child = _align4(value_start + len(value))
    while child < offset + length:
        node, child_end = _node(blob, child)
        children.append(node)
        child = _align4(child_end)
    return (key, value, children), offset + length


def _quad(most, least):
    return (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


def version_info(data):
    """The fixed part and the strings of a PE file's version resource, or None without one."""
    blob = PeFile(data).resource(RT_VERSION)
    if blob is None:
        return None
    (key, value, children), _ = _node(blob, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError("version resource starts with %r" % key)
    fields = struct.unpack_from("<13I", value)
    if fields[0] != FIXED_INFO_SIGNATURE:
        raise ValueError("no VS_FIXEDFILEINFO signature")
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, entries in tables:
                for name, text, _ in entries:
                    strings[name] = text.decode("utf-16-le").rstrip("\0")
    return {
        "FileVersion": _quad(fields[2], fields[3]),
        "ProductVersion": _quad(fields[4], fields[5]),
        "FileType": fields[9],
        "strings": strings,
    }
