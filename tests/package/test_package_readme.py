#!/usr/bin/env python3
"""The README.txt of each package flavour, written by the same CMake script the package rules
use: it names the host compiler it is for, the runtime DLLs it carries or expects, and the
package a host built the other way needs, and the names the provider it is given imports from
HostServices.dll; every line ends in CRLF. Its log lines and kxquery's exit statuses are held to
the pages of docs/ that state them. The Visual Studio package cannot be built here, so
its README is checked this way in every tree, written for this tree's provider."""

import os
import re
import subprocess
import tempfile
import unittest

CMAKE = os.environ["KX_CMAKE"]
SCRIPT = os.environ["KX_PACKAGE_README_SCRIPT"]
NAME = os.environ["KX_PROJECT_NAME"]
VERSION = os.environ["KX_VERSION"]
SAMPLE_FOLDER = os.environ["KX_SAMPLE_DISCOVERY_FOLDER"]
PROVIDER = os.environ["KX_PROVIDER_DLL"]
ABI = os.environ["KX_CXX_ABI"]

# What the provider of each C++ ABI imports from HostServices.dll, as its compiler decorates
# the four calls of Logger.h and ConfigurationManager.h.
HOST_SERVICES_IMPORTS = {
    "mingw": [
        "_ZN20ConfigurationManager18getDefaultInstanceERKNS_5ScopeE",
        "_ZN20ConfigurationManager8getValueERKNSt7__cxx1112basic_string"
        "IcSt11char_traitsIcESaIcEEERS5_",
        "_ZN6Logger18getDefaultInstanceEv",
        "_ZN6Logger5writeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"],
    "msvc": [
        "?getDefaultInstance@ConfigurationManager@@SAAAV1@ABW4Scope@1@@Z",
        "?getDefaultInstance@Logger@@SAAAV1@XZ",
        "?getValue@ConfigurationManager@@QAEHABV?$basic_string@DU?$char_traits@D@std@@"
        "V?$allocator@D@2@@std@@AAV23@@Z",
        "?write@Logger@@QAEXABV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@@Z"],
}

# The integrators' page, whose log-line table the package README repeats for its users.
INTEGRATING = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                           "docs", "integrating.md")

# The support manual, whose exit-status table the package README repeats in its own words.
MANUAL = os.path.join(os.path.dirname(INTEGRATING), "kxquery.md")

# The project README, which gives the export and the package for each host in brief, and the
# header the provider is built from.
PROJECT_README = os.path.join(os.path.dirname(INTEGRATING), os.pardir, "README.md")
PROVIDER_HEADER = os.path.join(os.path.dirname(INTEGRATING), os.pardir, "provider", "interface",
                               "KXProvider.h")

MINGW_RUNTIME = ["libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libwinpthread-1.dll"]
VISUAL_CPP_RUNTIME = ["msvcp140.dll", "vcruntime140.dll"]

# flavour: the host it is for, the DLLs its file list carries, the DLLs it names as expected
# on the machine, the package it sends the other hosts to, and the runtime that one uses.
FLAVOURS = {
    "win32-mingw": ("for hosts built with MinGW-w64 GCC", MINGW_RUNTIME, [], "win32-msvc",
                    VISUAL_CPP_RUNTIME),
    "win32-msvc": ("for hosts built with Visual Studio", [], VISUAL_CPP_RUNTIME + ["ucrtbase.dll"],
                   "win32-mingw", MINGW_RUNTIME),
}


def documented_exit_statuses():
    """Each mode of the manual's exit-status table, as its README.txt line names it, and the
    statuses the table gives it."""
    with open(MANUAL, encoding="utf-8") as file:
        table = file.read().split("## Exit status", 1)[1].split("\n\n")[2]
    statuses = {}
    for row in table.splitlines()[2:]:
        mode, *cells = [cell.strip() for cell in row.strip("|").split("|")]
        name = "queries" if mode.startswith("queries") else mode.replace("`", "")
        statuses[name] = {str(code) for code, cell in enumerate(cells) if cell}
    return statuses


def file_list(text):
    """The lines of the section that lists the package's files."""
    section = text.split("What is in this package\r\n", 1)[1]
    return section.split("\r\n\r\n", 2)[1]


class PackageReadmeTest(unittest.TestCase):
    def readme(self, flavour):
        with tempfile.TemporaryDirectory(prefix="kx-readme-") as folder:
            output = os.path.join(folder, "README.txt")
            subprocess.run([CMAKE, "-DKX_PACKAGE_FLAVOUR=" + flavour,
                            "-DKX_README_OUTPUT=" + output, "-DPROJECT_NAME=" + NAME,
                            "-DPROJECT_VERSION=" + VERSION,
                            "-DKX_SAMPLE_DISCOVERY_FOLDER=" + SAMPLE_FOLDER,
                            "-DKX_PROVIDER_DLL=" + PROVIDER, "-P", SCRIPT],
                           check=True)
            with open(output, "rb") as file:
                return file.read()

    def test_every_line_ends_in_crlf(self):
        for flavour in FLAVOURS:
            with self.subTest(flavour=flavour):
                data = self.readme(flavour)
                self.assertGreater(data.count(b"\r\n"), 100)
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a line ends in LF")
                self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), "a lone CR")
                self.assertIsNone(re.search(rb"@(KX|PROJECT)_[A-Z_]+@", data),
                                  "a placeholder left unfilled")

    def test_names_its_host_its_runtime_and_the_other_package(self):
        for flavour, (host, carried, expected, other, other_runtime) in FLAVOURS.items():
            with self.subTest(flavour=flavour):
                text = self.readme(flavour).decode("utf-8")
                self.assertIn(host, " ".join(text.split()))
                self.assertIn("%s-%s-%s-symbols.zip" % (NAME, VERSION, flavour), text)
                listed = file_list(text)
                for dll in MINGW_RUNTIME:
                    self.assertEqual(dll in listed, dll in carried, dll)
                for dll in expected + other_runtime:
                    self.assertIn(dll, text)
                self.assertIn("%s-%s-%s.zip" % (NAME, VERSION, other), text)

    def test_the_mingw_readme_says_which_build_makes_the_visual_studio_package(self):
        text = " ".join(self.readme("win32-mingw").decode("utf-8").split())
        self.assertIn("%s-%s-win32-msvc.zip, whose provider" % (NAME, VERSION), text)
        self.assertIn("Only a Visual Studio build on Windows makes that package: the project's "
                      "hosted Windows CI job, or in the source folder", text)
        self.assertIn("cmake --preset vs2022-win32-release cmake --build --preset "
                      "vs2022-win32-release --target PACKAGE", text)

    def test_shows_the_support_workflow_and_every_exit_status(self):
        steps = ["--capture kx.record", "--explain --record kx.record",
                 "--compare before.record kx.record", "--all --record kx.record", "--json",
                 "queries 0 every key answered, 1 some key has no value, 2 a usage error, a "
                 "file, the stand-in host services (HostServices.dll beside kxquery.exe), the "
                 "provider or the discovery library failed",
                 "--compare 0 the records are equal, 1 they differ, 2 an error",
                 "--explain, --capture 0, or 2 on an error",
                 "--version 2 for a provider that is missing, unreadable, not a 32-bit Windows "
                 "DLL or built for the other C++ ABI, 0 otherwise"]
        for flavour in FLAVOURS:
            text = " ".join(self.readme(flavour).decode("utf-8").split())
            for step in steps:
                with self.subTest(flavour=flavour, step=step):
                    self.assertIn(step, text)

    def test_shows_the_log_lines_of_the_integrators_page(self):
        with open(INTEGRATING, encoding="utf-8") as file:
            documented = re.findall(r"^\| [^|]* \| `SystemInfoFetch\.cpp\[\d+\] -> ([^`]+)`",
                                    file.read(), re.M)
        self.assertEqual(len(documented), 3, "the log-line table of docs/integrating.md")
        for flavour in FLAVOURS:
            text = " ".join(self.readme(flavour).decode("utf-8").split())
            for message in ["SystemInfoFetch.cpp[<line>] -> <message>"] + documented:
                with self.subTest(flavour=flavour, message=message):
                    self.assertIn(message, text)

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

    def test_gives_each_mode_the_exit_statuses_of_the_manual(self):
        documented = documented_exit_statuses()
        self.assertEqual(sorted(documented),
                         ["--compare", "--explain, --capture", "--version", "queries"])
        for flavour in FLAVOURS:
            text = self.readme(flavour).decode("utf-8")
            section = text.split("Exit status, one meaning each:\r\n\r\n", 1)[1]
            shown = {}
            for line in section.split("\r\n\r\n", 1)[0].split("\r\n"):
                row = re.match(r" {4}(\S.*?) {2,}(.*)", line)
                if row:
                    mode, statuses = row.groups()
                    shown[mode] = set()
                else:
                    statuses = line.strip()
                shown[mode] |= set(re.findall(r"(?:^|, |or )([012])[ ,]", statuses))
            with self.subTest(flavour=flavour):
                self.assertEqual(shown, documented)

    def test_lists_the_names_the_provider_imports_from_the_host_services(self):
        for flavour in FLAVOURS:
            with self.subTest(flavour=flavour):
                text = self.readme(flavour).decode("utf-8")
                listed = text.split("imports exactly these names from it:\r\n\r\n", 1)[1]
                listed = listed.split("\r\n\r\n", 1)[0].split("\r\n")
                self.assertEqual([name.strip() for name in listed], HOST_SERVICES_IMPORTS[ABI])

    def test_a_provider_that_is_no_pe_image_stops_with_its_name(self):
        with open(PROVIDER, "rb") as file:
            image = file.read()
        header = int.from_bytes(image[60:64], "little")
        # (what the file is, its bytes, the error it stops with)
        cases = [("text", b"This is no DLL.\r\n" * 8, "is no PE image"),
                 ("cut off in its headers", image[:header + 30], "ends inside its headers"),
                 ("a 64-bit image", image[:header + 24] + b"\x0b\x02" + image[header + 26:],
                  "is no 32-bit PE image")]
        for name, data, error in cases:
            with self.subTest(file=name), \
                    tempfile.TemporaryDirectory(prefix="kx-readme-") as folder:
                provider = os.path.join(folder, "KXProvider.dll")
                with open(provider, "wb") as file:
                    file.write(data)
                output = os.path.join(folder, "README.txt")
                result = subprocess.run([CMAKE, "-DKX_PACKAGE_FLAVOUR=win32-mingw",
                                         "-DKX_README_OUTPUT=" + output,
                                         "-DPROJECT_NAME=" + NAME, "-DPROJECT_VERSION=" + VERSION,
                                         "-DKX_SAMPLE_DISCOVERY_FOLDER=" + SAMPLE_FOLDER,
                                         "-DKX_PROVIDER_DLL=" + provider, "-P", SCRIPT],
                                        capture_output=True, text=True)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(error, " ".join(result.stderr.split()))
                self.assertFalse(os.path.exists(output))

    def test_an_unknown_flavour_stops_with_its_name(self):
        result = subprocess.run([CMAKE, "-DKX_PACKAGE_FLAVOUR=win64-clang",
                                 "-DKX_README_OUTPUT=" + os.devnull, "-DPROJECT_NAME=" + NAME,
                                 "-DPROJECT_VERSION=" + VERSION, "-P", SCRIPT],
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("win64-clang", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
