"""What the package tests share: where the packages are, and unpacking them into an empty folder
outside the build tree, as a user does."""

import os
import shutil
import tempfile
import unittest
import zipfile

PACKAGE = os.environ["KX_PACKAGE"]
SYMBOLS_PACKAGE = os.environ["KX_SYMBOLS_PACKAGE"]
# Each file of both packages with the file the build installs it from (KxPackageRules.cmake).
PACKAGE_INPUTS = os.environ["KX_PACKAGE_INPUTS"]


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


def package_inputs(listing, component):
    """The entries of one package's zip file, each with the file it is made from, from the
    listing the build writes: <component>|<path in the package>|<file>, one a line."""
    inputs = []
    with open(listing, encoding="utf-8") as file:
        for line in file:
            fields = line.rstrip("\n").split("|")
            if len(fields) == 3 and fields[0] == component:
                inputs.append((fields[1][2:] if fields[1].startswith("./") else fields[1],
                               fields[2]))
    return inputs


def stale_entries(package, inputs):
    """The entries that differ from the files the build would package now, or are missing.
    Judged by content, not by time: a build that gives the same bytes again leaves the package
    current, as it leaves the zip file that the package step keeps."""
    with zipfile.ZipFile(package) as archive:
        names = set(archive.namelist())
        stale = []
        for name, source in inputs:
            with open(source, "rb") as file:
                if name not in names or archive.read(name) != file.read():
                    stale.append(name)
    return stale


def check_packages_are_current():
    """A package that does not hold what the build would package now would test yesterday's
    files."""
    for package, component in ((PACKAGE, "runtime"), (SYMBOLS_PACKAGE, "symbols")):
        if not os.path.exists(package):
            raise SystemExit("%s is missing: build it with cmake --build <tree> --target package"
                             % package)
        stale = stale_entries(package, package_inputs(PACKAGE_INPUTS, component))
        if stale:
            raise SystemExit("%s does not hold what the build would package now (%s): build "
                             "it again with cmake --build <tree> --target package"
                             % (package, ", ".join(stale)))
