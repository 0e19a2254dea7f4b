#!/usr/bin/env python3
"""The version resource of the packaged KXProvider.dll and kxquery.exe, read from the files as
the package holds them: what Windows shows in their properties."""

import os
import unittest

import build_identity
import package_files
from pe_image import PeImage
from project_version import VERSION, version_quad

VFT_APP = 1
VFT_DLL = 2


class VersionResourceTest(package_files.UnpackedPackages):
    def test_packaged_binaries_carry_the_project_version_and_their_own_names(self):
        cases = [("KXProvider.dll", VFT_DLL), ("kxquery/KXProvider.dll", VFT_DLL),
                 ("kxquery/kxquery.exe", VFT_APP)]
        for path, file_type in cases:
            with self.subTest(path=path):
                info = PeImage(os.path.join(self.root, path)).version_info()
                self.assertIsNotNone(info, "no version resource")
                name = os.path.basename(path)
                self.assertEqual(info["FileVersion"], version_quad())
                self.assertEqual(info["ProductVersion"], version_quad())
                self.assertEqual(info["FileType"], file_type)
                strings = info["strings"]
                self.assertEqual(strings.get("FileVersion"), VERSION)
                self.assertEqual(strings.get("ProductVersion"), VERSION)
                self.assertEqual(strings.get("OriginalFilename"), name)
                self.assertEqual(strings.get("InternalName"), os.path.splitext(name)[0])
                self.assertEqual(strings.get("ProductName"), "KX value provider")
                # Which host the file is for: in Explorer's Details and, with the compiler, for
                # kxquery --version.
                self.assertTrue(strings.get("FileDescription", "").endswith(
                    " (%s)" % build_identity.abi()), strings)
                self.assertRegex(strings.get("Comments", ""),
                                 "^%s$" % build_identity.identity_pattern())

    def test_each_part_of_the_version_lands_in_its_place(self):
        # A fixture from the same template, with a version whose four parts all differ.
        info = PeImage(os.environ["KX_VERSIONED_FIXTURE"]).version_info()
        self.assertIsNotNone(info, "no version resource")
        self.assertEqual(info["FileVersion"], (1, 2, 3, 4))
        self.assertEqual(info["ProductVersion"], (1, 2, 3, 4))
        self.assertEqual(info["strings"].get("FileVersion"), "1.2.3.4")
        self.assertEqual(info["strings"].get("ProductVersion"), "1.2.3.4")
        self.assertEqual(info["strings"].get("OriginalFilename"), "Versioned.dll")

    def test_a_binary_without_version_resource_reads_as_none(self):
        # The stand-ins carry none: the reader must tell that apart from a version.
        stand_in = PeImage(os.path.join(self.root, "kxquery/HostServices.dll"))
        self.assertIsNone(stand_in.version_info())


if __name__ == "__main__":
    package_files.check_packages_are_current()
    unittest.main(verbosity=2)
