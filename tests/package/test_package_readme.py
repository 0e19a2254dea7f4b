#!/usr/bin/env python3
"""The README.txt of each package flavour, written by the same CMake script the package rules
use: it names the host compiler it is for, the runtime DLLs it carries or expects, and the
package a host built the other way needs, and the names the provider it is given imports from
HostServices.dll (or whatever the provider imports them from, in every passage that names it);
every line ends in LF, as in the package's other text files. What it says of the code is held
to the code: the log lines with the numbers of their statements, the stand-in's controls and
codes, the entry point's declaration, the headers of include\\, the presets it names, the
component keys' grammar with the cases the provider's tests ask; and its pointer to the shipped
manual names a section the manual has. The Visual Studio package cannot be built here, so its
README is checked this way in every tree, written for this tree's provider."""

import functools
import json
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

# The integrators' page.
INTEGRATING = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                           "docs", "integrating.md")

# The support manual, shipped beside kxquery.exe, to which the package README points.
MANUAL = os.path.join(os.path.dirname(INTEGRATING), "kxquery.md")

# The header the provider is built from.
SOURCE = os.path.join(os.path.dirname(INTEGRATING), os.pardir)
PROVIDER_HEADER = os.path.join(SOURCE, "provider", "interface", "KXProvider.h")
# The discovery library's entry point as the provider calls it, and the stand-in's controls.
DISCOVERY_HEADER = os.path.join(SOURCE, "discovery", "KXDiscovery.h")
STAND_IN_CONTROL = os.path.join(SOURCE, "standins", "kxfwscan", "KXFwScanControl.h")
# The source that writes the log lines, the table of them the package README's log lines are
# made from, and the presets a Visual Studio user builds with.
LOGGING_SOURCE = os.path.join(SOURCE, "discovery", "SystemInfoFetch.cpp")
LOG_LINES = os.path.join(SOURCE, "discovery", "log-lines.txt")
PRESETS = os.path.join(SOURCE, "CMakePresets.json")
# The component keys the provider's tests ask, with its answers, which kxquery --help shows too.
KEY_CASES = os.path.join(SOURCE, "tests", "support", "component-key-cases.txt")

# The headers of the package's include\ folder, each of which its description names.
HEADERS = ["KXProvider.h", "Logger.h", "ConfigurationManager.h", "HostApi.h", "KXDiscovery.h"]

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


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def words(text):
    """The text with every run of white space, line ends and indentation included, as one
    space: what a sentence says, however it is wrapped."""
    return " ".join(text.split())


def section(text, title):
    """The body of one section of README.txt, from its underlined title to the next one."""
    body = text.split("\n%s\n%s\n" % (title, "-" * len(title)), 1)[1]
    return re.split(r"\n[^\n]+\n-+\n", body, 1)[0]


def page_section(text, title):
    """The body of one section of a Markdown page, up to the next section of its level."""
    return re.split(r"^## ", text.split("\n## %s\n" % title, 1)[1], 1, flags=re.M)[0]


def file_list(text):
    """The lines of the section that lists the package's files."""
    section = text.split("What is in this package\n", 1)[1]
    return section.split("\n\n", 2)[1]


class PackageReadmeTest(unittest.TestCase):
    @staticmethod
    @functools.lru_cache(maxsize=None)
    def readme(flavour, provider=PROVIDER):
        """The README.txt the script writes for the flavour and provider: once each, as each
        run of the script takes a tenth of a second."""
        with tempfile.TemporaryDirectory(prefix="kx-readme-") as folder:
            output = os.path.join(folder, "README.txt")
            subprocess.run([CMAKE, "-DKX_PACKAGE_FLAVOUR=" + flavour,
                            "-DKX_README_OUTPUT=" + output, "-DPROJECT_NAME=" + NAME,
                            "-DPROJECT_VERSION=" + VERSION,
                            "-DKX_SAMPLE_DISCOVERY_FOLDER=" + SAMPLE_FOLDER,
                            "-DKX_PROVIDER_DLL=" + provider, "-P", SCRIPT],
                           check=True)
            with open(output, "rb") as file:
                return file.read()

    def texts(self):
        """Each flavour's README.txt as text."""
        return {flavour: self.readme(flavour).decode("utf-8") for flavour in FLAVOURS}

    def test_every_line_ends_in_lf_as_in_the_other_text_files(self):
        for flavour in FLAVOURS:
            with self.subTest(flavour=flavour):
                data = self.readme(flavour)
                self.assertGreater(data.count(b"\n"), 100)
                self.assertEqual(data.count(b"\r"), 0, "a line ends in CRLF, or a lone CR")
                self.assertIsNone(re.search(rb"@(KX|PROJECT)_[A-Z_]+@", data),
                                  "a placeholder left unfilled")
                self.assertIsNone(re.search(rb"^@[{}]", data, re.M),
                                  "a line of the template that opens or closes a block")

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

    def test_shows_the_log_lines_with_the_numbers_of_the_source(self):
        # Made from the table of log lines, whose text the failure tests hold to what the
        # provider logs.
        logged = [str(number) for number, line in enumerate(read(LOGGING_SOURCE).splitlines(), 1)
                  if "KX_LOG_LINE(" in line]
        self.assertEqual(len(logged), 3, "the logging statements of SystemInfoFetch.cpp")
        documented = [row.split("\t")[1] for row in read(LOG_LINES).splitlines()
                      if row and not row.startswith("#")]
        for flavour, text in self.texts().items():
            shown = re.findall(r"^ {4}(SystemInfoFetch\.cpp\[(\d+)\] -> [^\n]+)",
                               section(text, "Log lines"), re.M)
            with self.subTest(flavour=flavour):
                self.assertEqual([number for _, number in shown], logged)
                self.assertEqual([line for line, _ in shown], documented)

    def test_points_to_a_section_of_the_shipped_manual_for_the_exit_statuses(self):
        headings = re.findall(r"^## (.+)$", read(MANUAL), re.M)
        for flavour, text in self.texts().items():
            pointer = re.search(r'exit status [^.]*kxquery\\kxquery\.md, under "([^"]+)"',
                                words(text))
            with self.subTest(flavour=flavour):
                self.assertIsNotNone(pointer, "no pointer to the manual's exit statuses")
                self.assertIn(pointer.group(1), headings)

    def test_the_mingw_readme_names_presets_the_project_has(self):
        with open(PRESETS, encoding="utf-8") as file:
            presets = json.load(file)
        kinds = {"--preset": "configurePresets", "--build --preset": "buildPresets"}
        text = section(self.readme("win32-mingw").decode("utf-8"),
                       "Which host this package is for")
        commands = re.findall(r"^ {4}cmake (--preset|--build --preset) (\S+)", text, re.M)
        self.assertEqual(len(commands), 2, "the commands that make the Visual Studio package")
        for option, name in commands:
            with self.subTest(command=option):
                self.assertIn(name, [preset["name"] for preset in presets[kinds[option]]])

    def test_gives_the_stand_ins_controls_and_codes_as_its_header_defines_them(self):
        control = read(STAND_IN_CONTROL)
        variables = re.findall(r'^#define KXFWSCAN_(?:RECORD|RESULT)_VARIABLE "(\w+)"',
                               control, re.M)
        codes = {int(code) for code in re.findall(r"^ +KXFWSCAN_\w+ = (\d+)", control, re.M)}
        codes.discard(0)
        self.assertEqual(variables, ["KXFWSCAN_RECORD", "KXFWSCAN_RESULT"])
        self.assertEqual(len(codes), 6, "the result codes of KXFwScanControl.h")
        page = page_section(read(INTEGRATING), "The stand-in discovery library")
        with self.subTest(page="integrating.md"):
            self.assertEqual(re.findall(r"^\| `(KXFWSCAN_\w+)` \|", page, re.M), variables)
            self.assertEqual({int(c) for c in re.findall(r"^\| (\d+) \|", page, re.M)}, codes)
        for flavour, text in self.texts().items():
            shown = section(text, "The stand-in discovery library")
            with self.subTest(flavour=flavour):
                self.assertEqual(re.findall(r"^ {4}(KXFWSCAN_\w+) ", shown, re.M), variables)
                self.assertEqual({int(c) for c in re.findall(r"^ {4}(\d+) ", shown, re.M)}, codes)

    def test_shows_the_discovery_entry_as_the_shipped_header_declares_it(self):
        declaration = re.search(r'^extern "C" .*GetUpdKxInfo\(.*;$', read(DISCOVERY_HEADER),
                                re.M)
        self.assertIsNotNone(declaration, "the entry point's declaration in KXDiscovery.h")
        self.assertIn(declaration.group(0), read(INTEGRATING).splitlines())
        for flavour, text in self.texts().items():
            with self.subTest(flavour=flavour):
                lines = [line.strip() for line in section(text, "Writing a host").split("\n")]
                self.assertIn(declaration.group(0), lines)

    def test_states_the_component_key_grammar_with_the_providers_cases(self):
        cases = [line.split("\t") for line in read(KEY_CASES).splitlines()
                 if line and not line.startswith("#")]
        self.assertGreater(len(cases), 2)
        answers = {"none": "no value", "empty": "the empty value"}
        for flavour, text in self.texts().items():
            grammar = words(section(text, "Writing a host"))
            with self.subTest(flavour=flavour):
                for statement in ["read by position in bytes, counting from 0",
                                  "must begin at byte 18", "at byte 23",
                                  ".WCOD. selects the entries the record stores with the code "
                                  "WCO$", "counts as the bytes that encode it"]:
                    self.assertIn(statement, grammar)
                self.assertNotIn("ignored", grammar)
                for key, answer in cases:
                    self.assertIn("%s gives %s" % (key, answers.get(answer, "the value")),
                                  grammar)

    def test_names_every_header_in_the_description_of_include(self):
        for flavour, text in self.texts().items():
            entry = re.search(r"^ {4}include\\ .*?(?=\n {4}\S)", file_list(text), re.M | re.S)
            for header in HEADERS:
                with self.subTest(flavour=flavour, header=header):
                    self.assertIn(header, entry.group(0))

    def test_lists_the_names_the_provider_imports_from_the_host_services(self):
        for flavour in FLAVOURS:
            with self.subTest(flavour=flavour):
                text = self.readme(flavour).decode("utf-8")
                listed = text.split("imports exactly these names from it:\n\n", 1)[1]
                listed = listed.split("\n\n", 1)[0].split("\n")
                self.assertEqual(listed, ["    " + name for name in HOST_SERVICES_IMPORTS[ABI]])

    def test_names_the_services_library_the_provider_imports_everywhere(self):
        # The tree's provider, its import of HostServices.dll renamed to a name of one length.
        other = "HostLibrary1.dll"
        with open(PROVIDER, "rb") as file:
            image = file.read()
        self.assertEqual(len(other), len("HostServices.dll"))
        self.assertIn(b"HostServices.dll", image)
        with tempfile.TemporaryDirectory(prefix="kx-readme-") as folder:
            provider = os.path.join(folder, "KXProvider.dll")
            with open(provider, "wb") as file:
                file.write(image.replace(b"HostServices.dll", other.encode()))
            texts = {flavour: words(self.readme(flavour, provider).decode("utf-8"))
                     for flavour in FLAVOURS}
        for flavour, text in texts.items():
            with self.subTest(flavour=flavour):
                # Only kxquery's own copy keeps the stand-in's name.
                self.assertEqual(re.findall(r"(\S+ )HostServices\.dll", text), ["stand-in "])
                for passage in ["The provider imports the host's own %s, which the host provides",
                                "host's own services library, %s. That library",
                                "Those DLLs are %s", "as a host that imports its own %s has",
                                "can still miss a name in the host's %s."]:
                    self.assertIn(passage % other, text)

    def test_a_provider_that_is_no_pe_image_stops_with_its_name(self):
        with open(PROVIDER, "rb") as file:
            image = file.read()
        header = int.from_bytes(image[60:64], "little")
        # (what the file is, its bytes, the error it stops with)
        cases = [("text", b"This is no DLL.\n" * 8, "is no PE image"),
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
