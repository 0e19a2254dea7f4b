#!/usr/bin/env python3
"""The release package as a user unpacks it: exactly the files it should hold, each binary
finding what it imports, checksums, licence notices, and kxquery run from the unpacked folder
under Wine printing the README's sample values and the package's version. The symbols package
beside it: a debug file for every binary, matching its debug link (MinGW) or the .pdb file it
names (Visual Studio). Each flavour's own files are in package_flavour.py."""

import json
import os
import re
import subprocess
import tempfile
import unittest
import zlib
from hashlib import sha256

import build_identity
import kxquery_schema
import package_files
from package_flavour import FLAVOUR, REHEARSAL, REHEARSAL_NOTICE, file_name, symbols_file
from pe_image import PeImage, pdb_identity
from project_version import VERSION, file_version
from readme_sample import sample_block
from windows_program import run, windows_path

SAMPLE_ALL = os.environ["KX_SAMPLE_ALL"]
# addr2line for MinGW's .debug files, llvm-symbolizer for the .pdb files.
ADDR2LINE = os.environ["KX_ADDR2LINE"]
# The build machine's folders, which no packaged file may name, and the fixed folder that the
# debug information names instead.
BUILD_MACHINE_FOLDERS = [os.environ["KX_SOURCE_DIR"], os.environ["KX_BINARY_DIR"]]
SOURCE_PREFIX = os.environ["KX_SOURCE_PREFIX"]
SIGNED = os.environ["KX_PACKAGE_SIGNED"] == "ON"

RUNTIME = FLAVOUR.runtime
LICENSES = ["licenses/%s.txt" % name for name in FLAVOUR.licences]
BINARIES = (["KXProvider.dll"] + RUNTIME +
            ["kxquery/" + name for name in ["kxquery.exe", "KXProvider.dll", "HostServices.dll"]
             + RUNTIME] + ["kxquery/sample-kxfwscan/KXFwScan.dll"])
HEADERS = ["include/%s.h" % name
           for name in ("KXProvider", "Logger", "ConfigurationManager", "HostApi", "KXDiscovery")]
SCHEMA = "kxquery/kxquery.schema.json"
MANUAL = "kxquery/kxquery.md"
# A signed package also carries the checksums' signature, which they cannot list.
CHECKSUMS_SIGNATURE = ["SHA256SUMS.p7s"] if SIGNED else []
EXPECTED = sorted(BINARIES + LICENSES + HEADERS + CHECKSUMS_SIGNATURE
                  + [SCHEMA, MANUAL, "README.txt", "LICENSE.txt", "SHA256SUMS", "sbom.cdx.json"])
# Unpacked over the package, its checksums leave the package's as they are.
SYMBOLS = sorted([symbols_file(path) for path in BINARIES] + ["LICENSE.txt", "SHA256SUMS-symbols"])

# What Windows itself provides, and the runtime installed for the host; everything else a
# binary imports must lie beside it.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "version.dll",
               "ntdll.dll", "shell32.dll"} | FLAVOUR.host_runtime
# The provider in the host's plugin folder imports the host's own services library.
FROM_THE_HOST = {".": {"hostservices.dll"}}


class PackageTest(package_files.UnpackedPackages):
    def kxquery(self, *args):
        # An empty working folder: a DLL missing beside kxquery must not be found elsewhere.
        with tempfile.TemporaryDirectory(prefix="kx-cwd-") as cwd:
            return run(windows_path(os.path.join(self.root, "kxquery", "kxquery.exe")), *args,
                       cwd=cwd)

    def test_packages_carry_the_names_users_see(self):
        self.assertEqual(os.path.basename(package_files.PACKAGE), file_name("1.0.0") + ".zip")
        self.assertEqual(os.path.basename(package_files.SYMBOLS_PACKAGE),
                         file_name("1.0.0") + "-symbols.zip")

    def test_package_holds_exactly_the_expected_files(self):
        self.assertEqual(self.files(self.root), EXPECTED)

    def test_checksums_cover_every_other_file_in_sorted_order_and_match(self):
        for folder, expected, sums in ((self.root, EXPECTED, "SHA256SUMS"),
                                       (self.symbols, SYMBOLS, "SHA256SUMS-symbols")):
            with open(os.path.join(folder, sums), encoding="ascii") as file:
                listed = dict(reversed(line.rstrip("\n").split("  ", 1)) for line in file)
            # Sorted, so that the file is the same from one build to the next: by the name
            # that the install rules give each file, where those of the top folder start
            # with "./".
            self.assertEqual(list(listed),
                             sorted((f for f in expected
                                     if f not in [sums] + CHECKSUMS_SIGNATURE),
                                    key=lambda path: path if "/" in path else "./" + path))
            for path, digest in listed.items():
                with self.subTest(path=path), open(os.path.join(folder, path), "rb") as file:
                    self.assertEqual(sha256(file.read()).hexdigest(), digest)

    def test_both_packages_carry_the_products_licence(self):
        with open(os.path.join(os.environ["KX_SOURCE_DIR"], "LICENSE"), "rb") as file:
            licence = file.read()
        self.assertIn(b"MIT License", licence)
        for folder in (self.root, self.symbols):
            with self.subTest(folder), open(os.path.join(folder, "LICENSE.txt"), "rb") as file:
                self.assertEqual(file.read(), licence)

    def test_every_binary_finds_what_it_imports_beside_it(self):
        for path in BINARIES:
            with self.subTest(path=path):
                folder = os.path.dirname(path) or "."
                beside = {name.lower() for name in os.listdir(os.path.join(self.root, folder))}
                imports = PeImage(os.path.join(self.root, path)).imports()
                self.assertTrue(imports)
                missing = imports - beside - SYSTEM_DLLS - FROM_THE_HOST.get(folder, set())
                self.assertEqual(missing, set(), "imports that are not in " + folder)

    def test_licence_notices_are_there_and_named_in_the_readme(self):
        with open(os.path.join(self.root, "README.txt"), encoding="utf-8") as file:
            readme = file.read()
        for path in LICENSES:
            with self.subTest(path=path):
                self.assertGreater(os.path.getsize(os.path.join(self.root, path)), 1000)
                self.assertTrue(path.replace("/", "\\") in readme, "README.txt does not name it")
        if RUNTIME:
            with open(os.path.join(self.root, "licenses/libstdc++-libgcc.txt"),
                      encoding="utf-8") as f:
                self.assertIn("GCC RUNTIME LIBRARY EXCEPTION", f.read())

    def test_packaged_readme_shows_the_whole_sample(self):
        with open(os.path.join(self.root, "README.txt"), encoding="utf-8") as file:
            shown = [line.strip() for line in file
                     if re.match(r"^\s+KX_System\.[^=\s]+=", line)]
        with open(SAMPLE_ALL, encoding="utf-8") as file:
            self.assertEqual(shown, file.read().splitlines())

    def test_readme_names_its_hosts(self):
        with open(os.path.join(self.root, "README.txt"), "rb") as file:
            data = file.read()
        text = " ".join(data.decode("utf-8").split())
        self.assertIn(FLAVOUR.readme_host, text)
        for dll in RUNTIME + sorted(FLAVOUR.host_runtime):
            self.assertIn(dll, text)
        # A rehearsal says so before anything else, and names the release to take instead.
        first = text.split(" KXProvider.dll is a 32-bit plugin", 1)[0]
        self.assertEqual(REHEARSAL_NOTICE in first, REHEARSAL)
        if REHEARSAL:
            self.assertIn("rehearsal (not a release)", first)
            self.assertIn("takes KXProvider-%s-win32-msvc.zip" % VERSION, first)

    def test_readme_lists_the_names_the_provider_imports_from_the_host_services(self):
        names = PeImage(os.path.join(self.root, "KXProvider.dll")).imported_names(
            "HostServices.dll")
        self.assertTrue(names, "KXProvider.dll imports nothing from HostServices.dll")
        with open(os.path.join(self.root, "README.txt"), encoding="utf-8", newline="") as file:
            text = file.read()
        listed = text.split("imports exactly these names from it:\n\n", 1)[1]
        listed = listed.split("\n\n", 1)[0].split("\n")
        self.assertEqual(sorted(listed), sorted("    " + name for name in names))

    def test_kxquery_prints_the_readme_sample_from_the_unpacked_folder(self):
        cases = [("its own provider", []),
                 ("the provider for the host", ["--provider",
                                                windows_path(os.path.join(self.root,
                                                                          "KXProvider.dll"))])]
        for name, args in cases:
            with self.subTest(name):
                result = self.kxquery("--all", *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, sample_block().encode())
                self.assertEqual(result.stderr, b"")

    def test_version_shows_the_package_version(self):
        build = r" \(" + build_identity.identity_pattern() + r"\)"
        cases = [os.path.join(self.root, "kxquery", "KXProvider.dll"),
                 os.path.join(self.root, "KXProvider.dll")]
        for provider in cases:
            with self.subTest(provider=provider):
                args = [] if provider == cases[0] else ["--provider", windows_path(provider)]
                result = self.kxquery("--version", *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.decode().splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertRegex(lines[0], "^" + re.escape("kxquery " + VERSION) +
                                 build + "$")
                self.assertRegex(lines[1], "^" + re.escape("provider %s: FileVersion %s" % (
                    windows_path(provider), file_version()))
                    + build + "$")

    def test_kxquery_carries_the_schema_its_help_names_and_its_json_holds_to(self):
        with open(os.path.join(self.root, SCHEMA), "rb") as packaged, \
                open(kxquery_schema.SCHEMA_FILE, "rb") as source:
            self.assertEqual(packaged.read(), source.read())
        self.assertIn(b" kxquery.schema.json", self.kxquery("--help").stdout)
        for mode, args in (("query", ["--all"]), ("explain", ["--explain"])):
            with self.subTest(mode=mode):
                result = self.kxquery(*args, "--json")
                self.assertEqual(result.returncode, 0, result.stderr)
                kxquery_schema.check(json.loads(result.stdout.decode("utf-8")), mode)

    def test_kxquery_carries_the_manual_the_readme_points_to(self):
        # The manual of the source tree, every section of it, and the pages it points to.
        with open(os.path.join(self.root, MANUAL), encoding="utf-8") as packaged, \
                open(os.path.join(os.environ["KX_SOURCE_DIR"], "docs", "kxquery.md"),
                     encoding="utf-8") as source:
            shipped = re.findall(r"^#+ (.+)$", packaged.read(), re.M)
            for title in re.findall(r"^#+ (.+)$", source.read(), re.M) + [
                    "Fixed keys", "Component keys", "Text forms", "The setting",
                    "The version resource", "The sample"]:
                self.assertIn(title, shipped)
        with open(os.path.join(self.root, "README.txt"), encoding="utf-8") as file:
            self.assertIn(MANUAL.replace("/", "\\"), file.read())

    def test_kxquery_without_its_stand_in_services_says_so_and_still_starts(self):
        # kxquery loads HostServices.dll itself, at run time: it imports no copy of it.
        kxquery = os.path.join(self.root, "kxquery", "kxquery.exe")
        self.assertNotIn("hostservices.dll", PeImage(kxquery).imports())
        with tempfile.TemporaryDirectory(prefix="kx-no-services-") as copy:
            for name in os.listdir(os.path.dirname(kxquery)):
                if name != "HostServices.dll":
                    os.symlink(os.path.join(self.root, "kxquery", name), os.path.join(copy, name))
            program = windows_path(os.path.join(copy, "kxquery.exe"))
            query = run(program, "--all", cwd=copy)
            self.assertEqual(query.returncode, 2, query.stderr)
            self.assertIn(b"a query needs HostServices.dll beside kxquery.exe", query.stderr)
            self.assertEqual(run(program, "--version", cwd=copy).returncode, 0)

    def test_symbols_package_holds_the_debug_file_each_binary_links_to(self):
        self.assertEqual(self.files(self.symbols), SYMBOLS)
        for path in BINARIES:
            with self.subTest(path=path):
                if FLAVOUR.symbols_suffix == ".pdb":
                    # The binary names its .pdb file by name alone, with the identity the .pdb
                    # file carries.
                    symbols = os.path.join(self.symbols, symbols_file(path))
                    name, identity = PeImage(os.path.join(self.root, path)).codeview()
                    self.assertEqual(name, os.path.basename(symbols))
                    self.assertEqual(pdb_identity(symbols), identity)
                    continue
                binary = PeImage(os.path.join(self.root, path))
                symbols = os.path.join(self.symbols, path + ".debug")
                name, crc = binary.debug_link()
                self.assertEqual(name, os.path.basename(path) + ".debug")
                with open(symbols, "rb") as file:
                    self.assertEqual(zlib.crc32(file.read()), crc)
                self.assertNotIn(".debug_info", binary.section_names())
                self.assertIn(".debug_info", PeImage(symbols).section_names())
                self.assertEqual(binary.symbol_count(), 0,
                                 "the symbol table stays in the packaged binary")

    def test_symbols_map_the_providers_entry_point_to_its_source(self):
        provider = PeImage(os.path.join(self.root, "KXProvider.dll"))
        entry = provider.exports()["TN_GetValue"]
        if FLAVOUR.symbols_suffix == ".pdb":
            # llvm-symbolizer reads the .pdb file the DLL names, beside it as once unpacked.
            with tempfile.TemporaryDirectory(prefix="kx-symbols-") as folder:
                for name in ("KXProvider.dll", "KXProvider.pdb"):
                    source = self.symbols if name.endswith(".pdb") else self.root
                    os.symlink(os.path.join(source, name), os.path.join(folder, name))
                result = subprocess.run(
                    [ADDR2LINE, "--obj=" + os.path.join(folder, "KXProvider.dll"),
                     "--relative-address", hex(entry)],
                    capture_output=True, text=True, check=True, cwd=folder)
        else:
            result = subprocess.run(
                [ADDR2LINE, "-e", os.path.join(self.symbols, "KXProvider.dll.debug"), "-f",
                 hex(provider.image_base() + entry)], capture_output=True, text=True, check=True)
        function, location = result.stdout.splitlines()[:2]
        self.assertEqual(function, "TN_GetValue")
        # llvm-symbolizer gives the column too.
        self.assertRegex(location, "^" + re.escape(SOURCE_PREFIX + "/provider/KXProvider.cpp:")
                         + r"\d+(:\d+)?$")

    def test_no_file_names_the_build_machines_folders(self):
        needles = [folder.encode(encoding) for folder in BUILD_MACHINE_FOLDERS
                   for encoding in ("utf-8", "utf-16-le")]
        # A .pdb file names the objects and libraries it was linked from by their folders.
        folders = [self.root] if FLAVOUR.symbols_suffix == ".pdb" else [self.root, self.symbols]
        for folder in folders:
            for path in self.files(folder):
                with self.subTest(path=path), open(os.path.join(folder, path), "rb") as file:
                    data = file.read()
                    self.assertEqual([n for n in needles if n in data], [])

    def test_readme_says_whether_the_binaries_are_signed(self):
        with open(os.path.join(self.root, "README.txt"), encoding="utf-8") as file:
            text = " ".join(file.read().split())
        unsigned = FLAVOUR.unsigned
        if SIGNED:
            self.assertNotIn(unsigned, text)
            self.assertIn("carry an Authenticode signature", text)
        else:
            self.assertIn(unsigned, text)
            for path in BINARIES:
                with self.subTest(path=path):
                    image = PeImage(os.path.join(self.root, path))
                    self.assertEqual(image.certificate_table_size(), 0)


if __name__ == "__main__":
    package_files.check_packages_are_current()
    unittest.main(verbosity=2)
