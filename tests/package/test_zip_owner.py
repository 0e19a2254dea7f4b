#!/usr/bin/env python3
"""The script CPack runs after it writes each zip file, cmake/scripts/zip_owner.py, on small zip
files made here: it sets the owner in each entry's Unix extra field to 0 in the local header and
in the central directory, changes no other byte, finds the end of the central directory whatever
an entry or the comment holds, and stops on what it does not know, leaving the file as it was.
And CPack's post-build step that runs it, cmake/scripts/KxNormaliseZips.cmake, which removes a
zip file the script refuses."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

SCRIPTS = os.path.join(os.environ["KX_SOURCE_DIR"], "cmake", "scripts")
SCRIPT = os.path.join(SCRIPTS, "zip_owner.py")
# The end-of-central-directory record of an empty zip file: its signature and no entry.
EMPTY_END_RECORD = b"PK\x05\x06" + bytes(18)


def unix_owner(uid, gid, width):
    """Info-ZIP's Unix extra field ("ux") with ids of the width given."""
    code = {2: "<H", 4: "<I"}[width]
    body = bytes([1, width]) + struct.pack(code, uid) + bytes([width]) + struct.pack(code, gid)
    return struct.pack("<HH", 0x7875, len(body)) + body


def timestamp_field():
    """An extended-time field ("UT") before the owner, as CPack writes one."""
    return struct.pack("<HHBI", 0x5455, 5, 1, 1798133726)


class ZipFiles(unittest.TestCase):
    def make_zip(self, folder, extra, dll=bytes(300), comment=b""):
        path = os.path.join(folder, "package.zip")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
            for name, data in (("README.txt", b"read me\r\n"), ("kxquery/a.dll", dll)):
                info = zipfile.ZipInfo(name, (2026, 12, 24, 17, 35, 26))
                info.extra = extra
                archive.writestr(info, data)
            archive.comment = comment
        with open(path, "rb") as file:
            return path, file.read()

    def run_script(self, path):
        return subprocess.run([sys.executable, SCRIPT, path], capture_output=True, text=True)


class ZipOwnerTest(ZipFiles):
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

    def test_an_end_record_signature_in_an_entry_or_the_comment_is_not_the_end(self):
        extra = unix_owner(1000, 1000, 2)
        zeroed = unix_owner(0, 0, 2)
        cases = [("in an entry's data", EMPTY_END_RECORD + bytes(300), b""),
                 ("in the zip file's comment", bytes(300), EMPTY_END_RECORD)]
        for name, dll, comment in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path, before = self.make_zip(folder, extra, dll, comment)
                self.assertEqual(before.count(EMPTY_END_RECORD[:4]), 2)
                result = self.run_script(path)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(path, "rb") as file:
                    self.assertEqual(file.read(), before.replace(extra, zeroed))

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


class NormaliseZipsTest(ZipFiles):
    """CPack reports an error of its post-build script and goes on, so the step must leave no
    zip file it could not normalise."""

    def run_step(self, path):
        return subprocess.run([os.environ["KX_CMAKE"], "-DCPACK_PACKAGE_FILES=" + path,
                               "-DCPACK_KX_PYTHON=" + sys.executable, "-P",
                               os.path.join(SCRIPTS, "KxNormaliseZips.cmake")],
                              capture_output=True, text=True)

    def test_a_zip_file_it_refuses_is_removed_and_others_are_normalised(self):
        refused = struct.pack("<HHIIHH", 0x5855, 12, 0, 0, 1000, 1000)
        cases = [("normalised", unix_owner(1000, 1000, 2), 0, True),
                 ("refused", refused, 1, False)]
        for name, extra, status, kept in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path, before = self.make_zip(folder, extra)
                result = self.run_step(path)
                self.assertEqual(result.returncode != 0, bool(status), result.stderr)
                self.assertEqual(os.path.exists(path), kept)
                if kept:
                    with open(path, "rb") as file:
                        self.assertEqual(file.read(),
                                         before.replace(extra, unix_owner(0, 0, 2)))
                else:
                    self.assertIn("the zip file is removed", " ".join(result.stderr.split()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
