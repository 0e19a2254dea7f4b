#!/usr/bin/env python3
"""The build-time PE reader (cmake/scripts/pe_imports.py), through its interface: a
command that prints the DLLs an image imports from and, indented below each, the names
imported from it by name; it exits non-zero on an image it refuses. KX_PE_IMPORTS_COMMAND is
that command, separated by '|', the image's path given after it: any reader put in the place
of this one passes the same table.

The images are built here: what linkers write (imports by ordinal, a VirtualSize of 0, no
lookup table), and the edges of the file and of the section's raw data."""

import os
import subprocess
import tempfile
import unittest

from pe_test_image import IMPORT_DIRECTORY_AT, OPTIONAL_AT, RAW_AT, Image, put16, put32

COMMAND = os.environ["KX_PE_IMPORTS_COMMAND"].split("|")

PROVIDER = [("HostServices.dll", ["?hostLog@@YAXPBD@Z", "hostVersion"]),
            ("KERNEL32.dll", ["GetProcAddress", "LoadLibraryW", "FreeLibrary"])]
# shell32 and comctl32 are often imported by ordinal alone, or by both.
BY_ORDINAL = [("KERNEL32.dll", ["GetProcAddress"]),
              ("COMCTL32.dll", [17, "InitCommonControlsEx", 345]),
              ("SHELL32.dll", [680])]
OVERLAY = b"Overlay.dll\0" + bytes(20)


def name_past_raw_data(image):
    """The image with its first DLL name at the address just past the section's raw data,
    where the file holds the overlay's bytes."""
    return put32(image.bytes(), RAW_AT + 12, image.raw_end())


def table_past_raw_data(image):
    return put32(image.bytes(), IMPORT_DIRECTORY_AT, image.raw_end())


def accepted(image):
    return image.bytes(), image.named_imports()


# (what the image shows, its bytes, what the reader must give: None where it must refuse).
CASES = [
    ("the provider's imports, the last DLL name ending at the file's last byte",
     *accepted(Image(PROVIDER))),
    ("imports by ordinal beside imports by name", *accepted(Image(BY_ORDINAL))),
    ("a section whose VirtualSize is 0", *accepted(Image(PROVIDER, virtual_size=0))),
    ("a section whose VirtualSize is below its raw size",
     *accepted(Image(PROVIDER, virtual_size=8))),
    ("descriptors without lookup tables", *accepted(Image(BY_ORDINAL, lookup_tables=False))),
    ("the table after the names", *accepted(Image(PROVIDER, table_last=True))),
    ("an image importing nothing but its table", *accepted(Image([]))),
    ("a DLL name of 260 characters", *accepted(Image([("n" * 256 + ".dll", ["f"])]))),
    ("bytes after the section's raw data", *accepted(Image(PROVIDER, after=OVERLAY))),
    ("the last DLL name one byte past the file's end", Image(PROVIDER).bytes()[:-1], None),
    ("the closing descriptor ends at the file's last byte",
     *accepted(Image(PROVIDER, table_last=True))),
    ("the closing descriptor one byte past the file's end",
     Image(PROVIDER, table_last=True).bytes()[:-1], None),
    ("a DLL name at the address just past the section's raw data",
     name_past_raw_data(Image(PROVIDER, after=OVERLAY)), None),
    ("a DLL name past the raw data, inside a larger VirtualSize",
     name_past_raw_data(Image(PROVIDER, virtual_size=0x1000, after=OVERLAY)), None),
    ("the import table at the address just past the section's raw data",
     table_past_raw_data(Image(PROVIDER, after=OVERLAY)), None),
    ("an image with no import table", put32(Image(PROVIDER).bytes(), IMPORT_DIRECTORY_AT, 0),
     []),
    ("a 64-bit image", put16(Image(PROVIDER).bytes(), OPTIONAL_AT, 0x20b), None),
    ("no PE image", b"MZ" + bytes(0x3e), None),
]


def listing(output):
    """The reader's output as (DLL, [names]) in its order."""
    imports = []
    for line in output.splitlines():
        if line.startswith("    "):
            imports[-1][1].append(line[4:])
        else:
            imports.append((line, []))
    return imports


class PeImportsTest(unittest.TestCase):
    def test_each_image_gives_its_imports_or_is_refused(self):
        with tempfile.TemporaryDirectory(prefix="kx-pe-imports-") as folder:
            for index, (name, image, expected) in enumerate(CASES):
                with self.subTest(name):
                    path = os.path.join(folder, "%d.dll" % index)
                    with open(path, "wb") as file:
                        file.write(image)
                    result = subprocess.run([*COMMAND, path], capture_output=True, text=True,
                                            timeout=60)
                    if expected is None:
                        self.assertNotEqual(result.returncode, 0, result.stdout)
                        self.assertIn(path, result.stderr, "the error names the image")
                    else:
                        self.assertEqual(result.returncode, 0, result.stderr)
                        self.assertEqual(listing(result.stdout), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
