"""What the package tests share: where the packages are, and unpacking them into an empty folder
outside the build tree, as a user does."""

import os
import shutil
import tempfile
import unittest
import zipfile

PACKAGE = os.environ["KX_PACKAGE"]
SYMBOLS_PACKAGE = os.environ["KX_SYMBOLS_PACKAGE"]
BUILT_BINARIES = os.environ["KX_BUILT_BINARIES"].split("|")


class UnpackedPackages(unittest.TestCase):
    """Unpacks both packages once for the test class, each into its own empty folder."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kx-package-")
        cls.root = os.path.join(cls.scratch, "package")
        cls.symbols = os.path.join(cls.scratch, "symbols")
        for package, folder in ((PACKAGE, cls.root), (SYMBOLS_PACKAGE, cls.symbols)):
            with zipfile.ZipFile(package) as archive:
                archive.extractall(folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def files(self, folder):
        found = []
        for directory, _, names in os.walk(folder):
            found += [os.path.relpath(os.path.join(directory, n), folder).replace(os.sep, "/")
                      for n in names]
        return sorted(found)


def check_packages_are_current():
    """A package older than the build it was made from would test yesterday's files."""
    for package in (PACKAGE, SYMBOLS_PACKAGE):
        if not os.path.exists(package):
            raise SystemExit("%s is missing: build it with cmake --build <tree> --target package"
                             % package)
        newest = max(BUILT_BINARIES, key=os.path.getmtime)
        if os.path.getmtime(package) < os.path.getmtime(newest):
            raise SystemExit("%s is older than %s: build it again with cmake --build <tree> "
                             "--target package" % (package, newest))
