#!/usr/bin/env python3
"""The package's documents as cmake/scripts/package_documents.py writes them, from facts and
small files made here for each flavour, the Visual Studio one included, which no tree here
packages: the run-time loads, the purls, the pedigree of the stripped runtime DLLs, both zips'
SHA256SUMS. CycloneDX's validator on documents broken one way each. And the documented install
of the package's files alone, `cmake --install <tree> --component runtime`, which must carry
the build time, not the install's."""

import copy
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from hashlib import sha256

import sbom_validator
from pe_test_image import Image

SOURCE_DIR = os.environ["KX_SOURCE_DIR"]
SCRIPT = os.path.join(SOURCE_DIR, "cmake", "scripts", "package_documents.py")
BUILD_TIME = 1798217525
KERNEL32 = ("KERNEL32.dll", ["LoadLibraryW"])
# The binaries of the small package: path, imports, what is compiled in, what it loads.
BINARIES = [
    ("./KXProvider.dll", [("HostServices.dll", ["hostLog"]), KERNEL32], "boost-format",
     ["KXFwScan.dll"]),
    ("kxquery/KXProvider.dll", [("HostServices.dll", ["hostLog"]), KERNEL32], "boost-format",
     ["KXFwScan.dll"]),
    ("kxquery/kxquery.exe", [KERNEL32], "cli11,boost-format",
     ["KXProvider.dll", "HostServices.dll"]),
    ("kxquery/HostServices.dll", [KERNEL32], "", []),
]
COMMON_FACTS = [
    "vendor|The KX value provider authors",
    "build-time|%d" % BUILD_TIME,
    "tool|CMake|3.25.1|Kitware",
    "provided|HostServices.dll|the host's vendor|the host's own services library",
    "provided|KXFwScan.dll|the machine's vendor|the machine's own discovery library",
]
BASELINE = "0cf34c184ce990471f3ac1e6af6ed6ee4d5dcc0e"
# What differs between the flavours: the libraries' source, and what MinGW ships beside.
FLAVOURS = {
    "mingw": [
        "os|debian|12|Debian GNU/Linux 12 (bookworm)",
        "library|cli11|CLI11|command line parser|BSD-3-Clause|CLIUtils|debian|libcli11-dev|"
        "2.1.2+ds-1|all|cli11|2.1.2+ds-1",
        "library|boost-format|Boost.Format|text formatting|BSL-1.0|Boost|debian|"
        "libboost1.74-dev|1.74.0+ds1-21|amd64|boost1.74|1.74.0+ds1-21",
        "library|gcc-runtime|GCC runtime|the C++ runtime|GPL-3.0-or-later WITH "
        "GCC-exception-3.1|GNU Project|debian|gcc-mingw-w64-i686-posix-runtime|"
        "12.2.0-14+deb12u1+25.2+b1|amd64|gcc-mingw-w64|25.2",
        "shipped|./libstdc++-6.dll|{original}|gcc-runtime",
        "file|runtime|./libstdc++-6.dll",
    ],
    "msvc": [
        "library|cli11|CLI11|command line parser|BSD-3-Clause|CLIUtils|vcpkg|cli11|%s|"
        "cliutils/cli11|v|2.4.2" % BASELINE,
        "library|boost-format|Boost.Format|text formatting|BSL-1.0|Boost|vcpkg|boost-format|"
        "%s|boostorg/format|boost-|1.86.0" % BASELINE,
    ],
}
OTHER_FILES = ["./README.txt", "./LICENSE.txt", "include/KXProvider.h"]
SYMBOLS = ["./KXProvider.dll.debug", "./LICENSE.txt"]


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)


def run_script(facts, root, component):
    result = subprocess.run([sys.executable, SCRIPT, facts, root, component],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(result.stderr)


def make_package(folder, flavour):
    """The small package's runtime and symbols folders with its documents written, and its
    bill of materials."""
    root, symbols = os.path.join(folder, "runtime"), os.path.join(folder, "symbols")
    original = os.path.join(folder, "debian", "libstdc++-6.dll")
    write_file(original, b"the runtime as Debian ships it")
    facts = COMMON_FACTS + [line.format(original=original) for line in FLAVOURS[flavour]]
    facts.append("product|KXProvider|1.0.0|KX value provider|KXProvider-1.0.0-win32-%s|MIT"
                 % flavour)
    for path, imports, linked, loads in BINARIES:
        write_file(os.path.join(root, path), Image(imports).bytes())
        facts += ["binary|%s|%s|%s" % (path, os.path.join(root, path), linked),
                  "file|runtime|" + path] + ["loads|%s|%s" % (path, dll) for dll in loads]
    if flavour == "mingw":
        write_file(os.path.join(root, "libstdc++-6.dll"), Image([KERNEL32]).bytes())
    for path in OTHER_FILES:
        write_file(os.path.join(root, path), path.encode())
        facts.append("file|runtime|" + path)
    for path in SYMBOLS:
        write_file(os.path.join(symbols, path), path.encode())
        facts.append("file|symbols|" + path)
    facts_file = os.path.join(folder, "facts.txt")
    with open(facts_file, "w", encoding="utf-8") as file:
        file.write("\n".join(facts) + "\n")
    run_script(facts_file, root, "runtime")
    run_script(facts_file, symbols, "symbols")
    with open(os.path.join(root, "sbom.cdx.json"), encoding="utf-8") as file:
        return root, symbols, json.load(file)


def components(bom):
    return {c["bom-ref"]: c for c in bom["components"]}


def depends(bom):
    return {d["ref"]: d["dependsOn"] for d in bom["dependencies"]}


def run_time_loads(component):
    return [p["value"] for p in component.get("properties", [])
            if p["name"] == "kx:dependency:run-time"]


class PackageDocumentsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="kx-documents-")
        cls.packages = {flavour: make_package(os.path.join(cls.scratch.name, flavour), flavour)
                        for flavour in FLAVOURS}

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_each_flavour_passes_the_validator(self):
        for flavour, (root, _, _) in self.packages.items():
            with self.subTest(flavour):
                result = sbom_validator.validate(self, os.path.join(root, "sbom.cdx.json"))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_run_time_loads_are_marked_and_the_discovery_library_is_not_shipped(self):
        for flavour, (_, _, bom) in self.packages.items():
            with self.subTest(flavour):
                found, graph = components(bom), depends(bom)
                provider, kxquery = found["file:KXProvider.dll"], found["file:kxquery/kxquery.exe"]
                self.assertEqual(run_time_loads(provider), ["load:kxfwscan.dll"])
                self.assertIn("load:kxfwscan.dll", graph["file:KXProvider.dll"])
                self.assertEqual(run_time_loads(kxquery), ["file:kxquery/KXProvider.dll",
                                                           "file:kxquery/HostServices.dll"])
                self.assertLessEqual(set(run_time_loads(kxquery)),
                                     set(graph["file:kxquery/kxquery.exe"]))
                discovery = found["load:kxfwscan.dll"]
                self.assertEqual(discovery["properties"], [{"name": "kx:shipped",
                                                            "value": "false"}])
                self.assertEqual(discovery["supplier"], {"name": "the machine's vendor"})
                # An import is no run-time load: the one beside, and the host's own.
                self.assertIn("file:kxquery/HostServices.dll", graph["file:kxquery/KXProvider.dll"])
                self.assertEqual(run_time_loads(found["file:kxquery/KXProvider.dll"]),
                                 ["load:kxfwscan.dll"])
                self.assertEqual(found["import:hostservices.dll"]["supplier"],
                                 {"name": "the host's vendor"})
                self.assertEqual(found["import:kernel32.dll"]["supplier"],
                                 {"name": "Microsoft Corporation"})

    def test_purls_are_encoded_and_name_their_source(self):
        expected = {
            "mingw": {
                "gcc-runtime": "pkg:deb/debian/gcc-mingw-w64-i686-posix-runtime@12.2.0-14%2B"
                               "deb12u1%2B25.2%2Bb1?arch=amd64&distro=debian-12&upstream="
                               "gcc-mingw-w64%4025.2",
                "cli11": "pkg:deb/debian/libcli11-dev@2.1.2%2Bds-1?arch=all&distro=debian-12"
                         "&upstream=cli11"},
            "msvc": {"cli11": "pkg:github/cliutils/cli11@v2.4.2",
                     "boost-format": "pkg:github/boostorg/format@boost-1.86.0"}}
        for flavour, (_, _, bom) in self.packages.items():
            with self.subTest(flavour):
                found = components(bom)
                for ref, purl in expected[flavour].items():
                    self.assertEqual(found[ref]["purl"], purl)
                package = "pkg:generic/KXProvider@1.0.0?file_name=KXProvider-1.0.0-win32-%s.zip" \
                    % flavour
                self.assertEqual(bom["metadata"]["component"]["purl"], package)
                self.assertEqual(found["file:kxquery/kxquery.exe"]["purl"],
                                 package + "#kxquery/kxquery.exe")
                systems = [c for c in bom["components"] if c["type"] == "operating-system"]
                self.assertEqual([(c["name"], c["version"]) for c in systems],
                                 [("debian", "12")] if flavour == "mingw" else [])
        self.assertEqual(components(self.packages["msvc"][2])["cli11"]["properties"],
                         [{"name": "kx:vcpkg:port", "value": "cli11"},
                          {"name": "kx:vcpkg:baseline", "value": BASELINE}])

    def test_a_stripped_runtime_dll_names_its_original_with_its_hash(self):
        root, _, bom = self.packages["mingw"]
        shipped = components(bom)["file:libstdc++-6.dll"]
        (ancestor,) = shipped["pedigree"]["ancestors"]
        self.assertEqual(ancestor["hashes"], [{"alg": "SHA-256", "content": sha256(
            b"the runtime as Debian ships it").hexdigest()}])
        self.assertEqual(ancestor["purl"], components(bom)["gcc-runtime"]["purl"])
        self.assertEqual(shipped["version"], "12.2.0-14+deb12u1+25.2+b1")
        with open(os.path.join(root, "libstdc++-6.dll"), "rb") as file:
            self.assertEqual(shipped["hashes"][0]["content"], sha256(file.read()).hexdigest())

    def test_each_zip_has_its_checksums_in_sorted_order(self):
        root, symbols, _ = self.packages["msvc"]
        runtime = sorted([path for path, *_ in BINARIES] + OTHER_FILES + ["./sbom.cdx.json"])
        for folder, names, sums in ((root, runtime, "SHA256SUMS"),
                                    (symbols, sorted(SYMBOLS), "SHA256SUMS-symbols")):
            with self.subTest(folder), open(os.path.join(folder, sums), "rb") as file:
                lines = []
                for name in names:
                    path = name[2:] if name.startswith("./") else name
                    with open(os.path.join(folder, path), "rb") as listed:
                        lines.append("%s  %s\n" % (sha256(listed.read()).hexdigest(), path))
                self.assertEqual(file.read().decode("ascii"), "".join(lines))
        self.assertEqual(sorted(os.listdir(symbols)),
                         sorted(["SHA256SUMS-symbols"] + [n[2:] for n in SYMBOLS]))


# Each kind of problem the validator must find, planted in a valid document.
def set_member(*path, value):
    def plant(bom):
        target = bom
        for key in path[:-1]:
            target = target[key]
        if value is None:
            del target[path[-1]]
        else:
            target[path[-1]] = value
    return plant


def library(bom):
    return next(c for c in bom["components"] if c["bom-ref"] == "gcc-runtime")


BROKEN = [
    ("a member the schema does not know",
     lambda bom: library(bom).update(colour="red"), "additionalProperties"),
    ("a licence that is no SPDX expression",
     lambda bom: library(bom).update(licenses=[{"expression": "GPL 3 or so"}]),
     "is no SPDX expression"),
    ("a purl that does not parse", lambda bom: library(bom).update(purl="deb/debian/gcc"),
     "purl 'deb/debian/gcc'"),
    ("a raw + in a purl's version",
     lambda bom: library(bom).update(purl=library(bom)["purl"].replace("%2B", "+")),
     "'12.2.0-14+deb12u1+25.2+b1' is not percent-encoded"),
    ("a component without a version", lambda bom: library(bom).pop("version"),
     "gcc-runtime: no version"),
    ("a component without a supplier",
     lambda bom: [library(bom).pop(key) for key in ("supplier", "manufacturer")],
     "gcc-runtime: no supplier"),
    ("no authors", set_member("metadata", "authors", value=None), "metadata: no authors"),
    ("no timestamp", set_member("metadata", "timestamp", value=None), "metadata: no timestamp"),
    ("a dependency on nothing listed",
     lambda bom: bom["dependencies"][0]["dependsOn"].append("file:gone.dll"),
     "'file:gone.dll' names no component"),
]


class ValidatorTest(unittest.TestCase):
    """tools/sbom/validate-sbom.cjs: exit status 0 for valid documents, 1 with each problem
    named, 2 for a file it cannot read."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="kx-validator-")
        cls.valid = make_package(cls.scratch.name, "mingw")[2]

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def write(self, bom, name):
        path = os.path.join(self.scratch.name, name + ".cdx.json")
        with open(path, "w", encoding="utf-8") as file:
            json.dump(bom, file)
        return path

    def test_each_kind_of_problem_is_found_and_named(self):
        valid = self.write(self.valid, "valid")
        for name, plant, problem in BROKEN:
            with self.subTest(name):
                bom = copy.deepcopy(self.valid)
                plant(bom)
                broken = self.write(bom, "broken")
                result = sbom_validator.validate(self, valid, broken)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(broken + ": ", result.stdout)
                self.assertIn(problem, result.stdout)
                self.assertNotIn(valid + ": ", result.stdout)

    def test_a_file_it_cannot_read_stops_it(self):
        result = sbom_validator.validate(self, os.path.join(self.scratch.name, "none.json"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("validate-sbom: ", result.stderr)


class InstallTest(unittest.TestCase):
    def test_installing_the_package_files_alone_keeps_the_build_time(self):
        # The documented install, without the SOURCE_DATE_EPOCH that CPack sets.
        environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
        with tempfile.TemporaryDirectory(prefix="kx-install-") as prefix:
            result = subprocess.run(
                [os.environ["KX_CMAKE"], "--install", os.environ["KX_BINARY_DIR"],
                 "--component", "runtime", "--prefix", prefix],
                capture_output=True, text=True, env=environment)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            with open(os.path.join(prefix, "sbom.cdx.json"), encoding="utf-8") as file:
                stamp = json.load(file)["metadata"]["timestamp"]
            # The tree's build time as configuring last took it, which a build after a commit
            # may have taken again since this test started.
            with open(os.environ["KX_PACKAGE_DOCUMENT_FACTS"], encoding="utf-8") as file:
                (build_time,) = [int(line.split("|")[1]) for line in file
                                 if line.startswith("build-time|")]
            self.assertEqual(stamp, time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(build_time)))
            with open(os.path.join(prefix, "SHA256SUMS"), encoding="ascii") as file:
                self.assertIn("  sbom.cdx.json\n", file.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
