#!/usr/bin/env python3
"""Every text file of the package, held to the package itself: each Markdown link leads to a
file the zip holds and to a heading of that file, each path of the package that the README
and the manual name is in the zip, each page or schema they send the reader to is there, each
header's include lies beside it, SHA256SUMS lists files the zip holds, and every line ends in
LF. The manual of the Visual Studio package, which only build/msvc packs here, is written by the
same script and held to its own headings."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

import package_files
from package_flavour import FLAVOUR

SOURCE = os.environ["KX_SOURCE_DIR"]
MANUAL_SCRIPT = os.path.join(SOURCE, "cmake", "scripts", "shipped_manual.py")

TEXT_SUFFIXES = (".md", ".txt", ".json", ".h")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
# A path of the package as the README and the manual write it: names joined by / or \, not a
# part of a longer path (a drive, a server, a placeholder such as <plugin folder>).
PATH = re.compile(r"(?<![\w.:/\\<>%$-])((?:[\w.+-]+[/\\])+[\w.+-]*)")
# The pages and the schema a reader is sent to, by file name.
DOCUMENT = re.compile(r"(?<![\w/\\-])([\w-]+\.(?:md|schema\.json))\b")
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
# What reads like a path but names no file of the package: a path on a drive, which may hold
# spaces (`C:\Program Files\KX\`, quoted or ending in its backslash), an escaped byte
# (Caf\xe9), and the setting's name.
NOT_PACKAGE_PATHS = re.compile(r'"[A-Za-z]:\\[^"]*"|`[A-Za-z]:\\[^`]*`|'
                               r"[A-Za-z]:\\[^\n]*?\\(?=\s|$)|[A-Za-z]:\\\S*|"
                               r"\\x[0-9a-f]{2}|Directories/BinPath", re.M)


def anchor(title):
    """The anchor a Markdown renderer gives a heading, as GitHub makes it."""
    return re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")


def anchors(text):
    return {anchor(title) for title in re.findall(r"^#+ (.+)$", text, re.M)}


def without_code_blocks(text):
    """A Markdown page without its fenced blocks: example output, not the page's own words."""
    return re.sub(r"^```.*?^```$", "", text, flags=re.M | re.S)


def link_faults(name, text, entries):
    """The links of a Markdown page that lead nowhere in the package."""
    faults = []
    for target in LINK.findall(text):
        if target.startswith(("http://", "https://")):
            continue
        page, _, fragment = target.partition("#")
        path = os.path.normpath(os.path.join(os.path.dirname(name), page)).replace(os.sep, "/")
        if page and path not in entries:
            faults.append("%s: a link to %s, which the package does not hold" % (name, target))
        elif fragment and fragment not in anchors(entries[path if page else name]):
            faults.append("%s: a link to %s, a heading the page does not have" % (name, target))
    return faults


def path_faults(name, text, entries):
    """The paths and documents a README or manual names that the package does not hold."""
    folders = {os.path.dirname(entry) + "/" for entry in entries} | set(entries)
    base = os.path.dirname(name)
    faults = []
    for path in PATH.findall(NOT_PACKAGE_PATHS.sub(" ", text)):
        path = path.replace("\\", "/")
        if "/" not in path.rstrip("/"):
            continue  # one name with a separator after it: a folder's name on its own
        candidates = {path, os.path.join(base, path) if base else path}
        if not any(c in folders or c.rstrip("/") + "/" in folders for c in candidates):
            faults.append("%s names %s, which the package does not hold" % (name, path))
    names = {os.path.basename(entry) for entry in entries}
    for document in DOCUMENT.findall(text):
        if document not in names:
            faults.append("%s sends the reader to %s, which the package does not hold"
                          % (name, document))
    return faults


class PackageLinksTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(package_files.PACKAGE) as archive:
            cls.entries = {name: archive.read(name) for name in archive.namelist()
                           if not name.endswith("/")}
        cls.texts = {name: data.decode("utf-8") for name, data in cls.entries.items()
                     if name.endswith(TEXT_SUFFIXES) or name == "SHA256SUMS"}

    def test_every_text_file_ends_its_lines_in_lf(self):
        self.assertIn("README.txt", self.texts)
        for name, text in self.texts.items():
            with self.subTest(file=name):
                self.assertNotIn("\r", text)

    def test_every_link_of_every_page_leads_into_the_package(self):
        pages = [name for name in self.texts if name.endswith(".md")]
        self.assertIn("kxquery/kxquery.md", pages)
        for name in pages:
            with self.subTest(page=name):
                self.assertEqual(link_faults(name, self.texts[name], self.texts), [])

    def test_every_path_and_page_the_readme_and_the_manual_name_is_in_the_package(self):
        for name in ("README.txt", "kxquery/kxquery.md"):
            text = self.texts[name]
            if name.endswith(".md"):
                text = without_code_blocks(text)
            with self.subTest(file=name):
                self.assertEqual(path_faults(name, text, self.entries), [])

    def test_each_header_includes_only_headers_beside_it(self):
        headers = [name for name in self.texts if name.endswith(".h")]
        self.assertTrue(headers)
        for name in headers:
            for included in INCLUDE.findall(self.texts[name]):
                with self.subTest(header=name, include=included):
                    self.assertIn(os.path.join(os.path.dirname(name), included), self.entries)

    def test_the_checksums_name_files_of_the_package(self):
        listed = re.findall(r"^[0-9a-f]{64} [ *](.+)$", self.texts["SHA256SUMS"], re.M)
        self.assertTrue(listed)
        for path in listed:
            with self.subTest(path=path):
                self.assertIn(path, self.entries)

    # The Visual Studio package's manual sends the reader to a debugger that reads .pdb files.
    @unittest.skipUnless(FLAVOUR.symbols_suffix == ".debug", "a walkthrough of MinGW's symbols")
    def test_the_crash_walkthrough_is_the_output_on_the_symbols_package(self):
        text = self.texts["kxquery/kxquery.md"]
        shown = re.search(r"^\$ \S*addr2line -f -i -p -e (\S+) (0x[0-9a-f]+) \| \S+ -n\n(.+)$",
                          text, re.M)
        self.assertIsNotNone(shown, "no addr2line command in the walkthrough")
        with zipfile.ZipFile(package_files.SYMBOLS_PACKAGE) as archive, \
                tempfile.TemporaryDirectory(prefix="kx-symbols-") as folder:
            symbols = archive.extract(shown.group(1), folder)
            located = subprocess.run([os.environ["KX_ADDR2LINE"], "-f", "-i", "-p", "-e",
                                      symbols, shown.group(2)],
                                     capture_output=True, text=True, check=True).stdout
        # addr2line's own spelling of the function, which c++filt leaves alone for a C name.
        self.assertEqual(located.splitlines()[0], shown.group(3))

    def test_the_visual_studio_packages_manual_links_only_to_itself(self):
        with tempfile.TemporaryDirectory(prefix="kx-manual-") as folder:
            output = os.path.join(folder, "kxquery.md")
            subprocess.run([sys.executable, MANUAL_SCRIPT,
                            "--manual", os.path.join(SOURCE, "docs", "kxquery.md"),
                            "--integrating", os.path.join(SOURCE, "docs", "integrating.md"),
                            "--sample-values",
                            os.path.join(SOURCE, "standins", "kxfwscan", "sample-all.txt"),
                            "--flavour", "win32-msvc", "--output", output], check=True)
            with open(output, encoding="utf-8", newline="") as file:
                text = file.read()
        entries = {"kxquery/kxquery.md": text}
        self.assertEqual(link_faults("kxquery/kxquery.md", text, entries), [])
        self.assertNotIn("\r", text)
        self.assertNotIn("addr2line", text, "the MinGW package's walkthrough")
        self.assertIn(".pdb", text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
