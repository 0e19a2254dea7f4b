#!/usr/bin/env python3
"""The hardening of every image of the Visual Studio flavour's package, read from the zip as a
user unpacks it and held to the table of tests/hardening/check_image_hardening.py, which
docs/integrating.md shows: the images that ship, signed or not, not the build tree's. The
tree's probe image and compile commands stand for the stack checks, as the check reads them.

Usage: test_package_hardening.py OBJDUMP PROBE COMPILE_COMMANDS_JSON"""

import os
import subprocess
import sys
import unittest

import package_files

SOURCE_DIR = os.environ["KX_SOURCE_DIR"]
CHECK = os.path.join(SOURCE_DIR, "tests", "hardening", "check_image_hardening.py")
IMAGES = ["KXProvider.dll", "kxquery/kxquery.exe", "kxquery/KXProvider.dll",
          "kxquery/HostServices.dll", "kxquery/sample-kxfwscan/KXFwScan.dll"]
OBJDUMP, PROBE, COMPILE_COMMANDS = (sys.argv.pop(1) for _ in range(3))


class PackageHardeningTest(package_files.UnpackedPackages):
    def test_every_packaged_image_keeps_the_promises_of_its_abi(self):
        binaries = [p for p in self.files(self.root) if p.endswith((".dll", ".exe"))]
        self.assertEqual(sorted(binaries), sorted(IMAGES))
        result = subprocess.run(
            [sys.executable, CHECK, "msvc", OBJDUMP,
             os.path.join(SOURCE_DIR, "docs", "integrating.md"), "--probe", PROBE,
             "--compile-commands", COMPILE_COMMANDS]
            + [os.path.join(self.root, path) for path in IMAGES],
            capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    package_files.check_packages_are_current()
    unittest.main(verbosity=2)
