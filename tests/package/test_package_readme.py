#!/usr/bin/env python3
"""The README.txt of each package flavour, written by the same CMake script the package rules
use: it names the host compiler it is for, the runtime DLLs it carries or expects, and the
package a host built the other way needs, and the names the provider it is given imports from
HostServices.dll (or whatever the provider imports them from, in every passage that names it);
every line ends in CRLF. The passages it repeats for the Windows user are held to the pages of
docs/ and the headers that state them: the log lines with their numbers, kxquery's exit
statuses, the key grammar, the stand-in's controls and codes, the entry point's declaration;
its placements name the current folder, as the integrators' page does. The Visual Studio
package cannot be built here, so its README is checked this way in every tree, written for
this tree's provider."""

import functools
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
SOURCE = os.path.join(os.path.dirname(INTEGRATING), os.pardir)
PROVIDER_HEADER = os.path.join(SOURCE, "provider", "interface", "KXProvider.h")
# The discovery library's entry point as the provider calls it, and the stand-in's controls.
DISCOVERY_HEADER = os.path.join(SOURCE, "discovery", "KXDiscovery.h")
STAND_IN_CONTROL = os.path.join(SOURCE, "standins", "kxfwscan", "KXFwScanControl.h")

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


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def words(text):
    """The text with every run of white space, line ends and indentation included, as one
    space: what a sentence says, however it is wrapped."""
    return " ".join(text.split())


def section(text, title):
    """The body of one section of README.txt, from its underlined title to the next one."""
    body = text.split("\r\n%s\r\n%s\r\n" % (title, "-" * len(title)), 1)[1]
    return re.split(r"\r\n[^\r\n]+\r\n-+\r\n", body, 1)[0]


def page_section(text, title):
    """The body of one section of a Markdown page, up to the next section of its level."""
    return re.split(r"^## ", text.split("\n## %s\n" % title, 1)[1], 1, flags=re.M)[0]


def file_list(text):
    """The lines of the section that lists the package's files."""
    section = text.split("What is in this package\r\n", 1)[1]
    return section.split("\r\n\r\n", 2)[1]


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
                      "hosted Windows CI job, or in the source folder (a clone of the project's "
                      "source repository)", text)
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

    def test_shows_the_log_lines_of_the_integrators_page_with_their_numbers(self):
        # The failure tests hold the table's numbers to the source.
        documented = re.findall(r"^\| [^|]* \| `(SystemInfoFetch\.cpp\[\d+\] -> [^`]+)`",
                                read(INTEGRATING), re.M)
        self.assertEqual(len(documented), 3, "the log-line table of docs/integrating.md")
        for flavour, text in self.texts().items():
            shown = words(section(text, "Log lines"))
            for line in ["SystemInfoFetch.cpp[<line>] -> <message>"] + documented:
                with self.subTest(flavour=flavour, line=line):
                    self.assertIn(line, shown)

    def test_says_what_every_key_false_without_a_log_line_means(self):
        meaning = ("Every key false and no log line at all means that the host's "
                   "Directories/BinPath setting is missing (its getValue returned non-zero), "
                   "which kxquery --no-bin-path shows.")
        self.assertIn("which `kxquery --no-bin-path` shows",
                      words(page_section(read(INTEGRATING), "Log lines")))
        for flavour, text in self.texts().items():
            with self.subTest(flavour=flavour):
                self.assertIn(meaning, words(section(text, "Log lines")))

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

    def test_gives_the_key_grammar_of_the_integrators_page(self):
        page = read(INTEGRATING)
        positions = re.findall(r"at position (\d+)", words(page_section(page, "Component keys")))
        self.assertEqual(positions, ["18", "23"])
        texts = re.findall(r"^\| `(\.\w+\.?)` \|", page_section(page, "Component keys"), re.M)
        self.assertEqual(len(texts), 9, "the code and field texts of docs/integrating.md")
        grammar = ["Keys are compared case-sensitively.",
                   "its first %s characters are ignored" % positions[0],
                   "at position %s and its field text" % positions[0],
                   "at position %s, counting from 0" % positions[1],
                   "anything after the field text is ignored",
                   "A known component with an unknown field gives true and the empty value",
                   "an unknown code, or one the record does not hold, gives false"]
        for flavour, text in self.texts().items():
            shown = words(section(text, "Writing a host"))
            for part in grammar + texts:
                with self.subTest(flavour=flavour, part=part):
                    self.assertIn(part, shown)

    def test_says_the_host_services_must_be_thread_safe_as_the_integrators_page_does(self):
        sentences = re.findall(r"[^.]*must be thread-safe\.",
                               words(page_section(read(INTEGRATING), "Writing a host")))
        self.assertEqual(len(sentences), 1, "the sentence of docs/integrating.md")
        for flavour, text in self.texts().items():
            with self.subTest(flavour=flavour):
                self.assertIn(sentences[0].strip(), words(section(text, "Writing a host")))

    def test_shows_the_discovery_entry_as_the_shipped_header_declares_it(self):
        declaration = re.search(r'^extern "C" .*GetUpdKxInfo\(.*;$', read(DISCOVERY_HEADER),
                                re.M)
        self.assertIsNotNone(declaration, "the entry point's declaration in KXDiscovery.h")
        self.assertIn(declaration.group(0), read(INTEGRATING).splitlines())
        for flavour, text in self.texts().items():
            with self.subTest(flavour=flavour):
                lines = [line.strip() for line in section(text, "Writing a host").split("\r\n")]
                self.assertIn(declaration.group(0), lines)

    def test_names_every_header_in_the_description_of_include(self):
        for flavour, text in self.texts().items():
            entry = re.search(r"^ {4}include\\ .*?(?=\r\n {4}\S)", file_list(text), re.M | re.S)
            for header in HEADERS:
                with self.subTest(flavour=flavour, header=header):
                    self.assertIn(header, entry.group(0))

    def test_gives_the_error_codes_of_the_integrators_placement_section(self):
        placement = page_section(read(INTEGRATING), "DLL placement")
        documented = set(re.findall(r"\b1\d\d\b", placement))
        self.assertIn("126", documented)
        for flavour, text in self.texts().items():
            with self.subTest(flavour=flavour):
                shown = set(re.findall(r"\b1\d\d\b", section(text, "Where the DLLs must be")))
                self.assertEqual(shown, documented)

    def test_says_what_a_provider_of_the_other_abi_does_and_what_tells_it_before(self):
        for flavour, text in self.texts().items():
            shown = words(section(text, "Which host this package is for"))
            with self.subTest(flavour=flavour):
                self.assertNotIn("cannot load", shown)
                self.assertIn("Under Wine it loads, and the host's first query then aborts the "
                              "host", shown)
                self.assertIn('kxquery --version --provider "<path>\\KXProvider.dll" names the '
                              "C++ ABI a provider was built for before any host loads it", shown)

    def test_says_what_kxquery_checks_a_provider_against_and_where_its_manual_is(self):
        for flavour, text in self.texts().items():
            shown = words(section(text, "Running kxquery"))
            with self.subTest(flavour=flavour):
                self.assertIn("With --provider, kxquery checks that provider and its runtime DLLs "
                              "against kxquery's own stand-in services beside it, not against "
                              "the host's", shown)
                support = words(section(text, "Support: from a customer's report to an answer"))
                self.assertIn("kxquery\\kxquery.md, beside kxquery.exe, is the whole manual; the "
                              "project's source repository holds it as docs/kxquery.md", support)

    def test_both_documents_name_the_current_folder_in_the_placements(self):
        """Each document says, for each of the three calls, what it makes of the current folder
        (one table row, or one bullet, a call), and to test with another working directory."""
        with open(INTEGRATING, encoding="utf-8") as file:
            page = file.read().split("## DLL placement", 1)[1].split("\n## ", 1)[0]
        documents = {"docs/integrating.md": (page, re.findall(r"^\| `.*$", page, re.M))}
        for flavour in FLAVOURS:
            text = self.readme(flavour).decode("utf-8")
            section = text.split("Where the DLLs must be\r\n", 1)[1]
            section = section.split("\r\nLog lines\r\n", 1)[0]
            documents[flavour] = (section, re.findall(r"^  - .*?(?=\r\n  - |\r\n\r\n)", section,
                                                      re.M | re.S))
        calls = ["LoadLibraryA(", "LOAD_WITH_ALTERED_SEARCH_PATH",
                 "LOAD_LIBRARY_SEARCH_DEFAULT_DIRS"]
        for name, (text, items) in documents.items():
            with self.subTest(document=name):
                self.assertIn("test a placement with another working directory",
                              " ".join(text.split()))
                self.assertEqual(len(items), 3, items)
                for call, item in zip(calls, items):
                    self.assertIn(call, item)
                    self.assertIn("current folder", " ".join(item.split()), call)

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
