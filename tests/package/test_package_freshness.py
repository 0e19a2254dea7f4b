#!/usr/bin/env python3
"""The package tests' check that the packages hold what the build would package now, on small
zip files made here: it judges by content, so a build that writes the same bytes again (a
relink of a reproducible build, after which the package step keeps the zip file) leaves the
packages current, and a file whose bytes changed since does not."""

import os
import shutil
import tempfile
import time
import unittest
import zipfile

import package_files


class FreshnessTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="kx-freshness-")
        self.inputs = {}
        lines = []
        for component, name in (("runtime", "./KXProvider.dll"), ("runtime", "kxquery/a.exe"),
                                ("symbols", "./KXProvider.dll.debug")):
            source = os.path.join(self.scratch, "stage", component, name.replace("/", "_"))
            os.makedirs(os.path.dirname(source), exist_ok=True)
            with open(source, "wb") as file:
                file.write(b"bytes of " + name.encode())
            self.inputs[name] = source
            lines.append("%s|%s|%s\n" % (component, name, source))
        self.listing = os.path.join(self.scratch, "package-inputs.txt")
        with open(self.listing, "w", encoding="utf-8") as file:
            file.writelines(lines)
        self.packages = {}
        for component in ("runtime", "symbols"):
            self.packages[component] = os.path.join(self.scratch, component + ".zip")
            with zipfile.ZipFile(self.packages[component], "w") as archive:
                for name, source in package_files.package_inputs(self.listing, component):
                    archive.write(source, name)
                # Made at install time, so in no listing.
                archive.writestr("SHA256SUMS", "")
        # The zip files older than every input, as after a relink that wrote the same bytes.
        past = time.time() - 3600
        for package in self.packages.values():
            os.utime(package, (past, past))

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def check(self):
        """check_packages_are_current on the packages made here: None, or its message."""
        saved = (package_files.PACKAGE, package_files.SYMBOLS_PACKAGE,
                 package_files.PACKAGE_INPUTS)
        package_files.PACKAGE = self.packages["runtime"]
        package_files.SYMBOLS_PACKAGE = self.packages["symbols"]
        package_files.PACKAGE_INPUTS = self.listing
        try:
            package_files.check_packages_are_current()
            return None
        except SystemExit as stop:
            return str(stop)
        finally:
            (package_files.PACKAGE, package_files.SYMBOLS_PACKAGE,
             package_files.PACKAGE_INPUTS) = saved

    def test_each_change_and_only_a_change_of_content_makes_a_package_stale(self):
        def rewrite(name, data):
            with open(self.inputs[name], "wb") as file:
                file.write(data)

        def remove(component):
            os.remove(self.packages[component])

        cases = [
            ("the same bytes written again", lambda: rewrite("kxquery/a.exe",
                                                             b"bytes of kxquery/a.exe"), None),
            ("a binary's bytes changed", lambda: rewrite("kxquery/a.exe", b"relinked"),
             "runtime.zip does not hold what the build would package now (kxquery/a.exe)"),
            ("a symbols file changed", lambda: rewrite("./KXProvider.dll.debug", b"new"),
             "symbols.zip does not hold what the build would package now (KXProvider.dll.debug)"),
            ("a package missing", lambda: remove("symbols"), "symbols.zip is missing"),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                change()
                message = self.check()
                if expected is None:
                    self.assertIsNone(message)
                else:
                    self.assertIsNotNone(message)
                    self.assertIn(expected, message)

    def test_an_entry_the_package_lacks_makes_it_stale(self):
        with open(self.listing, "a", encoding="utf-8") as file:
            file.write("runtime|kxquery/new.dll|%s\n" % self.inputs["kxquery/a.exe"])
        self.assertIn("(kxquery/new.dll)", self.check())


if __name__ == "__main__":
    unittest.main(verbosity=2)
