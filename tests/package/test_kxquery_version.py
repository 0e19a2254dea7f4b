#!/usr/bin/env python3
"""kxquery --version in the build tree: its own version, then the provider it would load and
that file's FileVersion, or why it has none. It answers "which provider is installed?": every
case prints its lines, and the exit status is 2 for a provider that no host of this build could
load (missing, unreadable, of the other C++ ABI), 0 otherwise."""

import os
import re
import shutil
import unittest

import build_identity
from project_version import VERSION, file_version
from windows_program import UTF8_LOCALE, ScratchFolderTest, bin_dir, fixture, kxquery, windows_path


def own_file_version():
    """The pattern of the FileVersion and build this tree's providers carry."""
    return "FileVersion %s \\(%s\\)" % (re.escape(file_version()),
                                        build_identity.identity_pattern())


def unreadable_file(folder):
    """A file that is there but that this user cannot open, as the program sees it, or None: a
    file without permissions, or, for root, who may open that, another process's memory."""
    locked = os.path.join(folder, "locked.dll")
    with open(locked, "wb") as file:
        file.write(b"MZ")
    os.chmod(locked, 0)
    for candidate in (locked, "/proc/1/mem"):
        try:
            open(candidate, "rb").close()
        except PermissionError:
            return windows_path(candidate)
        except OSError:
            continue
    return None


class KxQueryVersionTest(ScratchFolderTest):
    def test_version_names_the_provider_and_what_its_resource_says(self):
        not_a_library = self.write_record("KXProvider.dll", b"not a library")
        provider = windows_path(os.path.join(bin_dir(), "KXProvider.dll"))
        missing = windows_path(os.path.join(self.folder, "nowhere", "KXProvider.dll"))
        host_services = windows_path(os.path.join(bin_dir(), "HostServices.dll"))
        x64 = windows_path(fixture("x64", "KXFwScan.dll"))
        program = windows_path(os.path.join(bin_dir(), "kxquery.exe"))
        unreadable = unreadable_file(self.folder)
        own = own_file_version()
        cases = [
            ("its own copy by default", [], provider, own, 0),
            ("the one --provider names", ["--provider", provider], provider, own, 0),
            ("missing, named after --version", ["--provider", missing], missing, "missing", 2),
            ("missing, named before --version", ["--provider", missing, "--version"], missing,
             "missing", 2),
            ("a library without a version", ["--provider", host_services], host_services,
             "carries no version resource", 0),
            ("a file that is not a library", ["--provider", windows_path(not_a_library)],
             windows_path(not_a_library), "not a Windows DLL; the file holds no Windows image: "
             "put the real KXProvider.dll in its place", 2),
            ("a 64-bit library", ["--provider", x64], x64, "a 64-bit DLL; a 32-bit program loads "
             "only 32-bit DLLs: use the 32-bit build of KXProvider.dll", 2),
            ("a program", ["--provider", program], program,
             "a Windows program, not a DLL; give the path of KXProvider.dll itself", 2),
            ("a file that cannot be read", ["--provider", unreadable or "-"], unreadable,
             "cannot be read: Permission denied", 2),
            ("a folder", ["--provider", windows_path(self.folder)], windows_path(self.folder),
             "a folder, not a file", 2),
        ]
        first = re.escape("kxquery %s (" % VERSION) + build_identity.identity_pattern() + r"\)"
        for name, args, shown, outcome, status in cases:
            with self.subTest(name):
                if shown is None:
                    self.skipTest("every file can be read here")
                result = kxquery(*(args if "--version" in args else ["--version"] + args))
                self.assertEqual(result.returncode, status, result.stderr)
                lines = result.stdout.decode().splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertRegex(lines[0], "^%s$" % first)
                self.assertRegex(lines[1], "^%s$" % (re.escape("provider %s: " % shown) +
                                                     (outcome if outcome == own else
                                                      re.escape(outcome))))

    def test_version_reads_a_provider_named_in_any_language(self):
        own = own_file_version()
        for name in ("\u8a18\u9332 \u30c6\u30b9\u30c8", "caf\u00e9 \u00e0 la cr\u00e8me"):
            with self.subTest(name=name):
                folder = os.path.join(self.folder, name)
                os.mkdir(folder)
                provider = os.path.join(folder, "KXProvider.dll")
                shutil.copyfile(os.path.join(bin_dir(), "KXProvider.dll"), provider)
                shown = windows_path(provider)
                result = kxquery("--version", "--provider", shown, env=UTF8_LOCALE)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.decode("utf-8").splitlines()
                self.assertRegex(lines[1], "^%s%s$" % (re.escape("provider %s: " % shown), own))

    def test_version_says_when_the_provider_is_built_for_the_other_cxx_abi_and_exits_2(self):
        # The tree's own fixture: a C library importing the other interface's C++ runtime.
        other_abi = windows_path(fixture("other-abi", "KXProvider.dll"))
        result = kxquery("--version", "--provider", other_abi)
        self.assertEqual(result.returncode, 2, result.stderr)
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[1:], ["provider %s: carries no version resource" % other_abi,
                                     build_identity.other_abi_refusal(other_abi, VERSION)])

    def test_version_shows_each_part_of_the_file_version_in_its_place(self):
        # A fixture from the providers' version template, with a version whose parts all differ.
        versioned = windows_path(fixture("versioned", "Versioned.dll"))
        result = kxquery("--version", "--provider", versioned)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("provider %s: FileVersion 1.2.3.4 (" % versioned, result.stdout.decode())

    def test_a_missing_provider_is_still_a_usage_error_without_version(self):
        result = kxquery("--all", "--provider", "Z:\\nowhere\\KXProvider.dll")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    unittest.main(verbosity=2)
