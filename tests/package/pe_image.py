"""What the package tests read from a PE file, through pefile (Debian's python3-pefile): its
exports, its image base, its sections, its debug link or the .pdb file it names, its version
resource, its header's time and its Authenticode certificate table; and the DLLs it imports,
through the build's own reader of import tables (cmake/scripts/pe_imports.py), the one the
package README step uses. And the identity that a .pdb file carries."""

import os
import struct
import subprocess
import sys

import pefile

_DIRECTORIES = [pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_" + name]
                for name in ("EXPORT", "RESOURCE", "DEBUG")]
_IMPORTS_READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                               "cmake", "scripts", "pe_imports.py")
_COFF_SYMBOL_SIZE = 18
_DEBUG_TYPE_CODEVIEW = 2
_PDB_MAGIC = b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\0\0\0"
_PDB_INFO_STREAM = 1


def pdb_identity(path):
    """The GUID and age of a .pdb file, from its information stream: what the binary it
    belongs to names in its CodeView record."""
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(_PDB_MAGIC):
        raise ValueError(path + " is no .pdb file")
    header = struct.unpack_from("<6I", data, len(_PDB_MAGIC))
    block_size, directory_size, map_block = header[0], header[3], header[5]

    def blocks(numbers, size):
        return b"".join(data[n * block_size:(n + 1) * block_size] for n in numbers)[:size]

    # The stream directory lies in the blocks that the block map names.
    directory_blocks = -(-directory_size // block_size)
    numbers = struct.unpack_from("<%dI" % directory_blocks, data, map_block * block_size)
    directory = blocks(numbers, directory_size)
    count = struct.unpack_from("<I", directory)[0]
    sizes = struct.unpack_from("<%dI" % count, directory, 4)
    offset = 4 + 4 * count
    for stream, size in enumerate(sizes[:_PDB_INFO_STREAM + 1]):
        used = -(-size // block_size) if size != 0xFFFFFFFF else 0
        numbers = struct.unpack_from("<%dI" % used, directory, offset)
        offset += 4 * used
    _, _, age = struct.unpack_from("<3I", blocks(numbers, size))
    return blocks(numbers, size)[12:28], age


def _quad(most, least):
    return (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


class PeImage:
    def __init__(self, path):
        self._path = path
        self._pe = pefile.PE(path, fast_load=True)
        self._pe.parse_data_directories(directories=_DIRECTORIES)

    def image_base(self):
        return self._pe.OPTIONAL_HEADER.ImageBase

    def imports(self):
        """The names of the DLLs it imports from, in lower case: the reader's lines that are
        not indented (the names imported from each DLL are)."""
        # The reader's message, where it refuses the file, goes to the test's output.
        listing = subprocess.run([sys.executable, _IMPORTS_READER, self._path], check=True,
                                 stdout=subprocess.PIPE).stdout
        return {line.decode("ascii").lower() for line in listing.splitlines()
                if not line.startswith(b" ")}

    def imported_names(self, dll):
        """The names it imports from one DLL, read by pefile itself: a check of what the build's
        own reader gives the README."""
        self._pe.parse_data_directories(
            directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
        for entry in getattr(self._pe, "DIRECTORY_ENTRY_IMPORT", []):
            if entry.dll.decode("ascii").lower() == dll.lower():
                return [symbol.name.decode("ascii") for symbol in entry.imports if symbol.name]
        return []

    def exports(self):
        """Each exported name with its address relative to the image base."""
        directory = getattr(self._pe, "DIRECTORY_ENTRY_EXPORT", None)
        symbols = directory.symbols if directory else []
        return {symbol.name.decode("ascii"): symbol.address for symbol in symbols if symbol.name}

    def symbol_count(self):
        """The COFF header's NumberOfSymbols: 0 once the symbol table is stripped.
        PointerToSymbolTable stays even then: the string table after it holds the long section
        names, .gnu_debuglink among them."""
        return self._pe.FILE_HEADER.NumberOfSymbols

    def time_date_stamp(self):
        """The COFF header's time, in seconds since 1970-01-01 UTC."""
        return self._pe.FILE_HEADER.TimeDateStamp

    def certificate_table_size(self):
        """The size of the Authenticode signatures it carries: 0 when it is unsigned."""
        security = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]
        return self._pe.OPTIONAL_HEADER.DATA_DIRECTORY[security].Size

    def section_file_offset(self, name):
        """Where the named section's bytes start in the file."""
        for section in self._pe.sections:
            if self._name_of(section) == name:
                return section.PointerToRawData
        raise KeyError("no section " + name)

    def section_names(self):
        return [self._name_of(section) for section in self._pe.sections]

    def section_data(self, name):
        for section in self._pe.sections:
            if self._name_of(section) == name:
                return section.get_data()[:section.Misc_VirtualSize]
        raise KeyError("no section " + name)

    def debug_link(self):
        """The file name and CRC-32 that the .gnu_debuglink section names."""
        data = self.section_data(".gnu_debuglink")
        name = data.partition(b"\0")[0]
        crc_offset = (len(name) + 1 + 3) & ~3
        return name.decode("ascii"), struct.unpack_from("<I", data, crc_offset)[0]

    def codeview(self):
        """The .pdb file's name, and its GUID and age, that the CodeView debug entry names."""
        for entry in getattr(self._pe, "DIRECTORY_ENTRY_DEBUG", []):
            if entry.struct.Type == _DEBUG_TYPE_CODEVIEW:
                record = entry.entry
                # The GUID's 16 bytes follow the record's four-byte "RSDS".
                start = record.get_file_offset() + 4
                guid = self._pe.__data__[start:start + 16]
                name = record.PdbFileName.rstrip(b"\0").decode("utf-8")
                return name, (guid, record.Age)
        raise KeyError("no CodeView debug entry")

    def version_info(self):
        """The fixed part and the strings of its version resource, or None without one."""
        if not hasattr(self._pe, "VS_FIXEDFILEINFO"):
            return None
        fixed = self._pe.VS_FIXEDFILEINFO[0]
        strings = {}
        for info in (entry for infos in self._pe.FileInfo for entry in infos):
            for table in getattr(info, "StringTable", []):
                strings.update({key.decode("utf-8"): value.decode("utf-8")
                                for key, value in table.entries.items()})
        return {
            "FileVersion": _quad(fixed.FileVersionMS, fixed.FileVersionLS),
            "ProductVersion": _quad(fixed.ProductVersionMS, fixed.ProductVersionLS),
            "FileType": fixed.FileType,
            "strings": strings,
        }

    def _name_of(self, section):
        # A name longer than eight characters is "/" and the offset of the name in the COFF
        # string table, which follows the symbol table.
        name = section.Name.rstrip(b"\0").decode("ascii")
        if not name.startswith("/"):
            return name
        header = self._pe.FILE_HEADER
        start = (header.PointerToSymbolTable + header.NumberOfSymbols * _COFF_SYMBOL_SIZE +
                 int(name[1:]))
        data = self._pe.__data__
        return data[start:data.find(b"\0", start)].decode("ascii")

    def defined_symbols(self):
        """The names that the COFF symbol table defines in a section: a stripped binary has
        none, its .debug file in the symbols package keeps them."""
        header = self._pe.FILE_HEADER
        data = self._pe.__data__
        strings = header.PointerToSymbolTable + header.NumberOfSymbols * _COFF_SYMBOL_SIZE
        names = set()
        index = 0
        while index < header.NumberOfSymbols:
            offset = header.PointerToSymbolTable + index * _COFF_SYMBOL_SIZE
            short, _, section, _, _, auxiliary = struct.unpack_from("<8sIhHBB", data, offset)
            if short[:4] == bytes(4):
                start = strings + struct.unpack_from("<I", short, 4)[0]
                short = data[start:data.find(b"\0", start)]
            if section > 0:
                names.add(short.rstrip(b"\0").decode("ascii", "replace"))
            index += 1 + auxiliary
        return names
