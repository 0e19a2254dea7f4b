#!/usr/bin/env python3
"""kxquery on a DLL that fails to load with 126 although the file is there: it names each DLL
that the file imports and that the loader cannot find, for the provider and for the discovery
library; an import table it cannot read gives no such line."""

import os
import re
import shutil
import unittest

import kxquery_schema
from windows_program import ScratchFolderTest, fixture, folder_arg, kxquery, windows_path

NOWHERE = ", which is neither beside it nor on the DLL search path"
OUTSIDE_SAFE_SEARCH = (", which lies only in the current folder or on PATH: the provider and "
                       "kxquery load a library's imports from its own folder, the program's folder "
                       "and the system folder, never from the current folder or PATH")
DIAGNOSIS = ("kxquery: every key failed the same way: the provider cannot load the discovery "
             "library (Module not found. (error 126)); check that the bin path names the folder "
             "that holds KXFwScan.dll and ends with a backslash")


REFUSED_32_BIT = (" is a 32-bit DLL the loader refused; its headers are sound but the rest is "
                  "damaged or cut short: copy KXProvider.dll again from its package")
SIXTY_FOUR_BIT = (" is a 64-bit DLL; a 32-bit program loads only 32-bit DLLs: use the 32-bit "
                  "build of %s")
NOT_A_DLL = " is not a Windows DLL; the file holds no Windows image: put the real %s in its place"


def without_line_number(line):
    """A log line with its line number as [N]: which number it is, the log-line tests check."""
    return re.sub(r"^SystemInfoFetch\.cpp\[\d+\]", "SystemInfoFetch.cpp[N]", line)


def cannot_load(provider, reason):
    return "kxquery: cannot load the provider %s: %s" % (provider, reason)


class MissingImportTest(ScratchFolderTest):
    def copy_fixture(self, name, *beside):
        """The missing-import provider copied into a folder of the scratch folder, with files
        of the names given beside it (their bytes do not matter: the loader never opens them)."""
        folder = os.path.join(self.folder, name)
        os.mkdir(folder)
        shutil.copyfile(fixture("missing-import", "KXProvider.dll"),
                        os.path.join(folder, "KXProvider.dll"))
        for other in beside:
            with open(os.path.join(folder, other), "wb") as file:
                file.write(b"not a library")
        return os.path.join(folder, "KXProvider.dll")

    def test_the_provider_and_the_discovery_library_name_each_missing_import(self):
        fixture_provider = windows_path(fixture("missing-import", "KXProvider.dll"))
        current = os.path.dirname(self.copy_fixture("current", "KXNowhere.dll"))
        truncated = self.copy_fixture("truncated")
        with open(truncated, "r+b") as file:
            file.truncate(os.path.getsize(truncated) // 2)
        truncated = windows_path(truncated)
        cases = [
            ("the provider's import is nowhere", ["--provider", fixture_provider], [
                cannot_load(fixture_provider, "Module not found. (error 126)"),
                "kxquery: KXProvider.dll imports KXNowhere.dll" + NOWHERE]),
            ("the provider's import only in the current folder", ["--provider", fixture_provider], [
                cannot_load(fixture_provider, "Module not found. (error 126)"),
                "kxquery: KXProvider.dll imports KXNowhere.dll" + OUTSIDE_SAFE_SEARCH]),
            ("a truncated provider: no import line", ["--provider", truncated], [
                cannot_load(truncated, "Bad EXE format for %s. (error 193); %s" % (
                    truncated, truncated) + REFUSED_32_BIT)]),
            # Named by its full path, as it is loaded.
            ("the provider's path with forward slashes",
             ["--provider", fixture_provider.replace("\\", "/")], [
                 cannot_load(fixture_provider, "Module not found. (error 126)"),
                 "kxquery: KXProvider.dll imports KXNowhere.dll" + NOWHERE]),
            ("the discovery library's import is nowhere",
             ["--bin-path", folder_arg(fixture("missing-dependency"))], [
                 "SystemInfoFetch.cpp[N] -> KX Discovery library load failed. Cause: "
                 "LoadLibrary(" + folder_arg(fixture("missing-dependency")) +
                 "KXFwScan.dll) Failed. errorCode: 126",
                 DIAGNOSIS, "kxquery: KXFwScan.dll imports KXGone.dll" + NOWHERE]),
            ("no discovery library at all: no import line",
             ["--bin-path", folder_arg(os.path.join(self.folder, "nowhere"))], [
                 "SystemInfoFetch.cpp[N] -> KX Discovery library load failed. Cause: "
                 "LoadLibrary(" + folder_arg(os.path.join(self.folder, "nowhere")) +
                 "KXFwScan.dll) Failed. errorCode: 126", DIAGNOSIS]),
        ]
        for name, args, lines in cases:
            # Only the case that says so runs where a copy of the provider's import lies.
            cwd = current if "current folder" in name else self.folder
            for keys in (["KX_System.FWVersion"], ["--all", "--json"]):
                with self.subTest(name, keys=keys):
                    result = kxquery(*args, *keys, cwd=cwd)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    if "--json" in keys:
                        kxquery_schema.failure_document(result.stdout, result.stderr)
                    else:
                        self.assertEqual(result.stdout, b"")
                    self.assertEqual([without_line_number(line) for line in
                                      result.stderr.decode("latin-1").splitlines()], lines)

    def test_a_dll_of_the_wrong_kind_is_named_for_what_it_is_with_no_insert_left(self):
        text = windows_path(self.write_record("KXProvider.dll", b"not a library"))
        wide = windows_path(fixture("x64", "KXFwScan.dll"))
        wide_folder = folder_arg(fixture("x64"))
        library = wide_folder + "KXFwScan.dll"
        not_found = "Bad EXE format for %s. (error 193); %s"
        target = windows_path(os.path.join(self.folder, "kx.record"))
        # A provider's headers are read before it is loaded, and named as --version names them.
        cases = [
            (["--provider", text, "KX_System.FWVersion"],
             [cannot_load(text, NOT_A_DLL[len(" is "):] % "KXProvider.dll")]),
            (["--provider", wide, "KX_System.FWVersion"],
             [cannot_load(wide, SIXTY_FOUR_BIT[len(" is "):] % "KXProvider.dll")]),
            (["--bin-path", wide_folder, "KX_System.FWVersion"], [
                "SystemInfoFetch.cpp[N] -> KX Discovery library load failed. Cause: "
                "LoadLibrary(" + library + ") Failed. errorCode: 193",
                "kxquery: every key failed the same way: the provider cannot load the discovery "
                "library (Bad EXE format for %s. (error 193)); %s" % (library, library) +
                SIXTY_FOUR_BIT % "KXFwScan.dll"]),
            (["--bin-path", wide_folder, "--explain"],
             ["kxquery: cannot load the discovery library %s: " % library +
              not_found % (library, library) + SIXTY_FOUR_BIT % "KXFwScan.dll"]),
            (["--bin-path", wide_folder, "--capture", target],
             ["kxquery: capture failed, nothing written: cannot load the discovery library %s: "
              % library + not_found % (library, library) + SIXTY_FOUR_BIT % "KXFwScan.dll"]),
        ]
        for args, lines in cases:
            with self.subTest(args=args):
                result = kxquery(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertEqual([without_line_number(line) for line in
                                  result.stderr.decode("latin-1").splitlines()], lines)
                self.assertNotIn(b"%1", result.stderr)

    def test_capture_and_explain_name_the_discovery_librarys_missing_import(self):
        bin_path = folder_arg(fixture("missing-dependency"))
        load = ("cannot load the discovery library %sKXFwScan.dll: Module not found. (error "
                "126); check that the bin path names its folder and ends with a backslash"
                % bin_path)
        target = windows_path(os.path.join(self.folder, "kx.record"))
        cases = [(["--capture", target], "kxquery: capture failed, nothing written: " + load),
                 (["--explain"], "kxquery: " + load)]
        for args, first in cases:
            with self.subTest(args=args):
                result = kxquery(*args, "--bin-path", bin_path)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode("latin-1").splitlines(),
                                 [first, "kxquery: KXFwScan.dll imports KXGone.dll" + NOWHERE])
                self.assertEqual(os.listdir(self.folder), [])

    def test_the_discovery_librarys_import_is_never_taken_from_the_current_folder(self):
        """A query, --capture and --explain load the discovery library alike: its import only
        in the current folder is named as skipped, and beside the library it loads."""
        current = os.path.join(self.folder, "current")
        beside = os.path.join(self.folder, "beside")
        for folder, files in ((current, [("gone", "KXGone.dll")]),
                              (beside, [("gone", "KXGone.dll"),
                                        ("missing-dependency", "KXFwScan.dll")])):
            os.mkdir(folder)
            for source in files:
                shutil.copyfile(fixture(*source), os.path.join(folder, source[1]))
        skipped = folder_arg(fixture("missing-dependency"))
        target = windows_path(os.path.join(self.folder, "kx.record"))
        named = "kxquery: KXFwScan.dll imports KXGone.dll" + OUTSIDE_SAFE_SEARCH
        for args in (["KX_System.FWVersion"], ["--capture", target], ["--explain"]):
            with self.subTest(args=args, bin_path=skipped):
                result = kxquery(*args, "--bin-path", skipped, cwd=current)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode("latin-1").splitlines()[-1], named)
            with self.subTest(args=args, bin_path="beside"):
                # The fixture returns what its import does, 0, and leaves the record blank.
                result = kxquery(*args, "--bin-path", folder_arg(beside), cwd=self.folder)
                self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.folder, "kx.record"), "rb") as file:
            self.assertEqual(len(file.read()), 448)


if __name__ == "__main__":
    unittest.main(verbosity=2)
