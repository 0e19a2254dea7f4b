#!/usr/bin/env python3
"""The version resource of the packaged KXProvider.dll and kxquery.exe, read from the files as
the package holds them: what Windows shows in their properties."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import PackageFiles  # noqa: E402
import PeVersion  # noqa: E402

VFT_APP = 1
VFT_DLL = 2


class VersionResourceTest(PackageFiles.UnpackedPackages):
    def test_packaged_binaries_carry_the_project_version_and_their_own_names(self):
        cases = [("KXProvider.dll", VFT_DLL), ("kxquery/KXProvider.dll", VFT_DLL),
                 ("kxquery/kxquery.exe", VFT_APP)]
        for path, file_type in cases:
            with self.subTest(path=path):
                with open(os.path.join(self.root, path), "rb") as file:
                    info = PeVersion.version_info(file.read())
                self.assertIsNotNone(info, "no version resource")
                name = os.path.basename(path)
                self.assertEqual(info["FileVersion"], PackageFiles.version_quad())
                self.assertEqual(info["ProductVersion"], PackageFiles.version_quad())
                self.assertEqual(info["FileType"], file_type)
                strings = info["strings"]
                self.assertEqual(strings.get("FileVersion"), PackageFiles.VERSION)
                self.assertEqual(strings.get("ProductVersion"), PackageFiles.VERSION)
                self.assertEqual(strings.get("OriginalFilename"), name)
                self.assertEqual(strings.get("InternalName"), os.path.splitext(name)[0])
                self.assertEqual(strings.get("ProductName"), "KX value provider")
                # Which host the file is for: in Explorer's Details and, with the compiler, for
                # kxquery --version.
                self.assertTrue(strings.get("FileDescription", "").endswith(
                    " (MinGW-w64 GCC with libstdc++)"), strings)
                self.assertRegex(strings.get("Comments", ""),
                                 r"^C\+\+ ABI: MinGW-w64 GCC with libstdc\+\+; compiler: GCC "
                                 r"\d+\.\d+\.\d+$")

    def test_a_binary_without_version_resource_reads_as_none(self):
        # The stand-ins carry none: the reader must tell that apart from a version.
        with open(os.path.join(self.root, "kxquery/HostServices.dll"), "rb") as file:
            self.assertIsNone(PeVersion.version_info(file.read()))


if __name__ == "__main__":
    PackageFiles.check_packages_are_current()
    unittest.main(verbosity=2)
