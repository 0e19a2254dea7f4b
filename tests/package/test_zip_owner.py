#!/usr/bin/env python3
"""The script CPack runs after it writes each zip file, cmake/scripts/zip_owner.py, on small zip
files made here: it sets the owner in each entry's Unix extra field to 0 in the local header and
in the central directory, changes no other byte, and stops on what it does not know, leaving
the file as it was."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

SCRIPT = os.path.join(os.environ["KX_SOURCE_DIR"], "cmake", "scripts", "zip_owner.py")


def unix_owner(uid, gid, width):
    """Info-ZIP's Unix extra field ("ux") with ids of the width given."""
    code = {2: "<H", 4: "<I"}[width]
    body = bytes([1, width]) + struct.pack(code, uid) + bytes([width]) + struct.pack(code, gid)
    return struct.pack("<HH", 0x7875, len(body)) + body


def timestamp_field():
    """An extended-time field ("UT") before the owner, as CPack writes one."""
    return struct.pack("<HHBI", 0x5455, 5, 1, 1798133726)


class ZipOwnerTest(unittest.TestCase):
    def make_zip(self, folder, extra):
        path = os.path.join(folder, "package.zip")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            for name, data in (("README.txt", b"read me\r\n"), ("kxquery/a.dll", bytes(300))):
                info = zipfile.ZipInfo(name, (2026, 12, 24, 17, 35, 26))
                info.extra = extra
                archive.writestr(info, data)
        with open(path, "rb") as file:
            return path, file.read()

    def run_script(self, path):
        return subprocess.run([sys.executable, SCRIPT, path], capture_output=True, text=True)

    def test_owner_becomes_zero_and_nothing_else_changes(self):
        cases = [("16-bit ids", unix_owner(1000, 1000, 2), 2),
                 ("32-bit ids after a time field", timestamp_field() + unix_owner(
                     1000001, 65534, 4), 4)]
        for name, extra, width in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path, before = self.make_zip(folder, extra)
                result = self.run_script(path)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(path, "rb") as file:
                    after = file.read()
                # The ids are the field's last bytes: uid, gid's width, gid.
                zeroed = extra[:-(2 * width + 1)] + bytes(width) + bytes([width]) + bytes(width)
                self.assertEqual(before.count(extra), 4, "local and central, two entries")
                self.assertEqual(after, before.replace(extra, zeroed))
                with zipfile.ZipFile(path) as archive:
                    self.assertIsNone(archive.testzip())
                    self.assertEqual(archive.read("kxquery/a.dll"), bytes(300))

    def test_what_it_does_not_know_stops_it_and_leaves_the_file(self):
        old_unix = struct.pack("<HHIIHH", 0x5855, 12, 0, 0, 1000, 1000)
        cases = [("Info-ZIP's old Unix field", old_unix, "Info-ZIP's old Unix field"),
                 ("a field longer than the extra data", struct.pack("<HH", 0x7875, 40),
                  "runs past its end")]
        for name, extra, message in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path, before = self.make_zip(folder, extra)
                result = self.run_script(path)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                with open(path, "rb") as file:
                    self.assertEqual(file.read(), before)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "not.zip")
            with open(path, "wb") as file:
                file.write(b"not a zip file")
            result = self.run_script(path)
            self.assertEqual(result.returncode, 1)
            self.assertIn("not a zip file", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
