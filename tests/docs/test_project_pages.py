#!/usr/bin/env python3
"""The project's own pages held to the code: README.md gives the export and the package for
each host in brief, as the provider's header and docs/integrating.md give them in full.

KX_SOURCE_DIR is the project's source folder; KX_PROJECT_NAME and KX_VERSION name its
packages."""

import os
import re
import unittest

SOURCE = os.environ["KX_SOURCE_DIR"]
NAME = os.environ["KX_PROJECT_NAME"]
VERSION = os.environ["KX_VERSION"]
PROJECT_README = os.path.join(SOURCE, "README.md")
INTEGRATING = os.path.join(SOURCE, "docs", "integrating.md")
PROVIDER_HEADER = os.path.join(SOURCE, "provider", "interface", "KXProvider.h")


class ProjectPagesTest(unittest.TestCase):
    def test_the_project_readme_in_brief_is_the_header_and_the_integrators_page(self):
        texts = {}
        for path in (PROJECT_README, INTEGRATING, PROVIDER_HEADER):
            with open(path, encoding="utf-8") as file:
                texts[path] = file.read()
        declaration = re.search(r'^extern "C" .*TN_GetValue\(.*;$', texts[PROVIDER_HEADER], re.M)
        self.assertIsNotNone(declaration, "the export's declaration in KXProvider.h")
        # Each row of a host table: what the host is built with, then the package it takes.
        row = r"^\| (MinGW-w64 GCC|Visual Studio 2015 to 2022)[^|]* \| `([^`]+\.zip)`"
        for path in (PROJECT_README, INTEGRATING):
            with self.subTest(page=os.path.basename(path)):
                self.assertIn(declaration.group(0), texts[path].splitlines())
                self.assertEqual(re.findall(row, texts[path], re.M),
                                 [("MinGW-w64 GCC", "%s-%s-win32-mingw.zip" % (NAME, VERSION)),
                                  ("Visual Studio 2015 to 2022",
                                   "%s-%s-win32-msvc.zip" % (NAME, VERSION))])


if __name__ == "__main__":
    unittest.main(verbosity=2)
