#!/usr/bin/env python3
"""The project's own pages held to the code: README.md gives the export and the package for
each host in brief, as the provider's header and docs/integrating.md give them in full, and
docs/integrating.md tables the log lines of discovery/log-lines.txt.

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
LOG_LINES = os.path.join(SOURCE, "discovery", "log-lines.txt")


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def plain(markdown):
    """A table cell's text without its code spans and links, as the log-line table holds it."""
    return re.sub(r"\[([^]]*)\]\([^)]*\)", r"\1", markdown.replace("`", ""))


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

    def test_the_integrators_page_tables_the_log_lines_of_the_log_line_table(self):
        # Each row of the table: the situation, the log line as code, then the notes on it, in
        # parentheses and separated by semicolons.
        page = read(INTEGRATING).split("\n## Log lines\n", 1)[1].split("\n## ", 1)[0]
        shown = [(plain(situation), line, plain(notes or "")) for situation, line, notes in
                 re.findall(r"^\| (.+?) \| `([^`]+)`(?: \((.*)\))? \|$", page, re.M)]
        rows = [row.split("\t") for row in read(LOG_LINES).splitlines()
                if row and not row.startswith("#")]
        self.assertGreater(len(rows), 2)
        self.assertEqual(shown, [(situation, line, "; ".join(notes))
                                 for situation, line, *notes in rows])


if __name__ == "__main__":
    unittest.main(verbosity=2)
