#!/usr/bin/env python3
"""The package's bill of materials, sbom.cdx.json: valid CycloneDX 1.6 by CycloneDX's own
validator (sbom_validator.py), every other file with the checksum SHA256SUMS gives it, each
third-party component at the version and from the Debian package the build took, with an
encoded purl that names the source package and the Debian release (MinGW), or at the version
its headers give, as the vcpkg port at the manifest's baseline (Visual Studio), the runtime
DLLs' Debian originals, the product's licence, and a dependency graph that follows the
binaries' import tables, what is linked into them and what they load at run time."""

import calendar
import json
import os
import re
import subprocess
import time
import unittest
import zipfile
from hashlib import sha256

import package_files
import sbom_validator
from package_flavour import FLAVOUR
from pe_image import PeImage

SBOM = "sbom.cdx.json"

MINGW = FLAVOUR.symbols_suffix == ".debug"
# Each library compiled in or shipped: its reference, the file of the Debian package the build
# takes, and its licence.
LIBRARIES = [
    ("cli11", "/usr/include/CLI/CLI.hpp", "BSD-3-Clause"),
    ("nlohmann-json", "/usr/include/nlohmann/json.hpp", "MIT"),
    ("boost-format", "/usr/include/boost/format.hpp", "BSL-1.0"),
    ("gcc-runtime", "/usr/lib/gcc/i686-w64-mingw32/12-posix/libstdc++-6.dll",
     "GPL-3.0-or-later WITH GCC-exception-3.1"),
    ("mingw-w64-runtime", "/usr/i686-w64-mingw32/lib/libwinpthread-1.dll",
     "ZPL-2.1 AND MIT AND BSD-3-Clause"),
    ("libssp", "/usr/lib/gcc/i686-w64-mingw32/12-posix/libssp.a",
     "GPL-3.0-or-later WITH GCC-exception-3.1"),
]
# The package's files that come from a component rather than from this build.
SHIPPED = {"gcc-runtime": ["libstdc++-6.dll", "libgcc_s_dw2-1.dll"],
           "mingw-w64-runtime": ["libwinpthread-1.dll"]}
# The runtime DLLs in the package, each a stripped copy of a Debian file.
ORIGINALS = {"libstdc++-6.dll": "/usr/lib/gcc/i686-w64-mingw32/12-posix/libstdc++-6.dll",
             "libgcc_s_dw2-1.dll": "/usr/lib/gcc/i686-w64-mingw32/12-posix/libgcc_s_dw2-1.dll",
             "libwinpthread-1.dll": "/usr/i686-w64-mingw32/lib/libwinpthread-1.dll"}
# What each binary loads at run time: the provider the machine's discovery library, which the
# package does not ship, kxquery the provider and the services beside it.
RUN_TIME_LOADS = {
    "KXProvider.dll": ["load:kxfwscan.dll"],
    "kxquery/KXProvider.dll": ["load:kxfwscan.dll"],
    "kxquery/kxquery.exe": ["file:kxquery/KXProvider.dll", "file:kxquery/HostServices.dll"],
}
# The Visual Studio build's libraries: reference, vcpkg port, the upstream repository and its
# tag's prefix, the licence, and the header that gives the version with the macros that do.
VCPKG_LIBRARIES = [
    ("cli11", "cli11", "cliutils/cli11", "v", "BSD-3-Clause", "CLI/Version.hpp",
     [r'#define CLI11_VERSION "([\d.]+)"']),
    ("nlohmann-json", "nlohmann-json", "nlohmann/json", "v", "MIT",
     "nlohmann/detail/abi_macros.hpp",
     [r"#define NLOHMANN_JSON_VERSION_%s (\d+)" % part for part in ("MAJOR", "MINOR", "PATCH")]),
    ("boost-format", "boost-format", "boostorg/format", "boost-", "BSL-1.0", "boost/version.hpp",
     [r"#define BOOST_VERSION (\d+)"]),
]
INCLUDE_DIRS = [d for d in os.environ.get("KX_LIBRARY_INCLUDE_DIRS", "").split("|") if d]
with open(os.path.join(os.environ["KX_SOURCE_DIR"], "vcpkg.json"), encoding="utf-8") as manifest:
    BASELINE = json.load(manifest)["builtin-baseline"]


def header_version(header, patterns):
    """The version that a library's header states, from the first include folder holding it."""
    for folder in INCLUDE_DIRS:
        path = os.path.join(folder, header)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as file:
                text = file.read()
            parts = [re.search(pattern, text, re.M).group(1) for pattern in patterns]
            if header == "boost/version.hpp":
                number = int(parts[0])
                parts = [str(number // 100000), str(number // 100 % 1000), str(number % 100)]
            return ".".join(parts)
    raise FileNotFoundError("%s in none of %s" % (header, INCLUDE_DIRS))


# What each binary built here links in, besides what it imports.
COMPILED_IN = {
    "KXProvider.dll": {"boost-format", "mingw-w64-runtime"},
    "kxquery/KXProvider.dll": {"boost-format", "mingw-w64-runtime"},
    "kxquery/kxquery.exe": {"cli11", "nlohmann-json", "boost-format", "mingw-w64-runtime"},
    "kxquery/HostServices.dll": {"mingw-w64-runtime"},
    "kxquery/sample-kxfwscan/KXFwScan.dll": {"mingw-w64-runtime"},
}
if not MINGW:
    COMPILED_IN = {path: libraries - {"mingw-w64-runtime"}
                   for path, libraries in COMPILED_IN.items()}

# A function of libssp's own, as the COFF symbol table of an i686 image names it: a module
# with a stack guard of its own (the stand-in KXFwScan.dll) defines the failure handler too,
# but not this.
STACK_PROTECTOR = {"___stack_chk_fail_local"}
# The images that link libssp statically; the stand-in discovery library guards its stack
# itself, to stay cheap to load.
LIBSSP_LINKED = {"KXProvider.dll", "kxquery/KXProvider.dll", "kxquery/kxquery.exe",
                 "kxquery/HostServices.dll"} if MINGW else set()


def debian_package(owned_file):
    """The Debian package that owns a file, with its version, its architecture and the source
    package it is built from, with that one's version."""
    owner = subprocess.run(["dpkg-query", "-S", owned_file], capture_output=True, text=True,
                           check=True).stdout.split(":")[0]
    version, architecture, source, source_version = subprocess.run(
        ["dpkg-query", "-W", "-f=${Version} ${Architecture} ${source:Package} ${source:Version}",
         owner], capture_output=True, text=True, check=True).stdout.split()
    return owner, version, architecture, source, source_version


def os_release():
    with open("/etc/os-release", encoding="utf-8") as file:
        return dict(line.rstrip("\n").replace('"', "").split("=", 1)
                    for line in file if "=" in line)


class SbomTest(package_files.UnpackedPackages):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with open(os.path.join(cls.root, SBOM), encoding="utf-8") as file:
            cls.bom = json.load(file)
        cls.components = {c["bom-ref"]: c for c in cls.bom["components"]}
        cls.depends = {d["ref"]: d["dependsOn"] for d in cls.bom["dependencies"]}

    def test_cyclonedx_validator_accepts_it(self):
        result = sbom_validator.validate(self, os.path.join(self.root, SBOM))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_lists_every_other_file_with_the_checksum_of_sha256sums(self):
        with open(os.path.join(self.root, "SHA256SUMS"), encoding="ascii") as file:
            listed = dict(reversed(line.rstrip("\n").split("  ", 1)) for line in file)
        files = {c["name"]: c for c in self.bom["components"] if c["type"] == "file"}
        unlisted = {SBOM, "SHA256SUMS", "SHA256SUMS.p7s"}
        self.assertEqual(sorted(files), sorted(set(self.files(self.root)) - unlisted))
        self.assertIn(SBOM, listed)
        for path, component in files.items():
            with self.subTest(path=path), open(os.path.join(self.root, path), "rb") as file:
                self.assertEqual(component["bom-ref"], "file:" + path)
                self.assertEqual(component["hashes"],
                                 [{"alg": "SHA-256", "content": listed[path]}])
                self.assertEqual(sha256(file.read()).hexdigest(), listed[path])

    @unittest.skipUnless(MINGW, "the MinGW build's libraries come from Debian")
    def test_each_library_has_the_debian_package_version_licence_and_purl(self):
        for ref, owned_file, licence in LIBRARIES:
            with self.subTest(ref):
                # Listed only where some binary links it (the dependencies' test holds that).
                if ref == "libssp" and ref not in self.components:
                    self.assertNotIn(ref, sum(self.depends.values(), []))
                    continue
                package, version, architecture, source, source_version = debian_package(
                    owned_file)
                component = self.components[ref]
                self.assertEqual(component["type"], "library")
                self.assertEqual(component["version"], version)
                self.assertEqual(component["supplier"]["name"], "Debian")
                self.assertEqual(component["licenses"], [{"expression": licence}])
                if source_version != version:
                    source += "%40" + source_version
                release = os_release()
                self.assertEqual(component["purl"],
                                 "pkg:deb/debian/%s@%s?arch=%s&distro=%s-%s&upstream=%s" % (
                                     package.replace("+", "%2B"), version.replace("+", "%2B"),
                                     architecture, release["ID"], release["VERSION_ID"],
                                     source.replace("+", "%2B")))
                locations = [o["location"]
                             for o in component.get("evidence", {}).get("occurrences", [])]
                self.assertEqual(sorted(locations),
                                 sorted(folder + name for name in SHIPPED.get(ref, [])
                                        for folder in ("", "kxquery/")))

    @unittest.skipIf(MINGW, "the Visual Studio build's libraries come from vcpkg")
    def test_each_library_has_its_headers_version_licence_purl_and_vcpkg_port(self):
        libraries = {c["bom-ref"] for c in self.bom["components"]
                     if c["type"] == "library"
                     and not c["bom-ref"].startswith(("import:", "load:"))}
        self.assertEqual(libraries, {library[0] for library in VCPKG_LIBRARIES})
        for ref, port, repository, tag, licence, header, patterns in VCPKG_LIBRARIES:
            with self.subTest(ref):
                component = self.components[ref]
                version = header_version(header, patterns)
                self.assertEqual(component["version"], version)
                self.assertEqual(component["licenses"], [{"expression": licence}])
                self.assertEqual(component["purl"],
                                 "pkg:github/%s@%s%s" % (repository, tag, version))
                self.assertEqual(component["properties"],
                                 [{"name": "kx:vcpkg:port", "value": port},
                                  {"name": "kx:vcpkg:baseline", "value": BASELINE}])

    def test_dependencies_follow_the_import_tables_and_what_is_linked_in(self):
        binaries = [p for p in self.files(self.root) if p.endswith((".dll", ".exe"))]
        self.assertEqual(sorted(self.depends["package"]),
                         sorted("file:" + path for path in COMPILED_IN))
        for path in binaries:
            with self.subTest(path=path):
                folder = os.path.dirname(path)
                beside = {name.lower(): os.path.join(folder, name).replace(os.sep, "/")
                          for name in os.listdir(os.path.join(self.root, folder))}
                expected = {"file:" + beside[dll] if dll in beside else "import:" + dll
                            for dll in PeImage(os.path.join(self.root, path)).imports()}
                expected |= COMPILED_IN.get(path, set()) | set(RUN_TIME_LOADS.get(path, []))
                # libssp, where the build links it statically: its failure handler is then
                # defined in the image, as the symbols package shows.
                if MINGW and path in COMPILED_IN and STACK_PROTECTOR & PeImage(
                        os.path.join(self.symbols, path + ".debug")).defined_symbols():
                    expected.add("libssp")
                self.assertEqual(set(self.depends["file:" + path]), expected)
                marked = [p["value"] for p in self.components["file:" + path].get(
                    "properties", []) if p["name"] == "kx:dependency:run-time"]
                self.assertEqual(marked, RUN_TIME_LOADS.get(path, []))
                self.assertEqual("libssp" in expected, path in LIBSSP_LINKED)
        refs = [c["bom-ref"] for c in self.bom["components"]]
        self.assertEqual(len(refs), len(set(refs)), "a reference given twice")
        for ref, depends in self.depends.items():
            self.assertEqual([d for d in depends + [ref]
                              if d not in self.components and d != "package"], [])

    def test_the_machines_discovery_library_is_marked_as_not_shipped(self):
        discovery = self.components["load:kxfwscan.dll"]
        self.assertEqual(discovery["name"], "KXFwScan.dll")
        self.assertIn({"name": "kx:shipped", "value": "false"}, discovery["properties"])

    @unittest.skipUnless(MINGW, "the Visual Studio package carries no runtime DLL")
    def test_runtime_dlls_name_their_debian_original_and_its_hash(self):
        for path in SHIPPED["gcc-runtime"] + SHIPPED["mingw-w64-runtime"]:
            for folder in ("", "kxquery/"):
                with self.subTest(path=folder + path):
                    component = self.components["file:" + folder + path]
                    (ancestor,) = component["pedigree"]["ancestors"]
                    with open(ORIGINALS[path], "rb") as file:
                        original = sha256(file.read()).hexdigest()
                    self.assertEqual(ancestor["hashes"],
                                     [{"alg": "SHA-256", "content": original}])
                    self.assertNotEqual(component["hashes"][0]["content"], original)
                    self.assertEqual(ancestor["version"], debian_package(ORIGINALS[path])[1])

    def test_names_the_product_its_licence_and_the_operating_system(self):
        metadata = self.bom["metadata"]
        product = metadata["component"]
        self.assertEqual(product["licenses"], [{"license": {"id": "MIT",
                                                            "acknowledgement": "declared"}}])
        self.assertEqual(product["purl"], "pkg:generic/KXProvider@%s?file_name=%s" % (
            product["version"], os.path.basename(package_files.PACKAGE)))
        self.assertEqual(product["supplier"], metadata["supplier"])
        self.assertIn("package_documents.py", [t["name"] for t in metadata["tools"]["components"]])
        self.assertEqual(self.components["file:kxquery/kxquery.exe"]["purl"],
                         product["purl"] + "#kxquery/kxquery.exe")
        release = os_release()
        systems = [(c["name"], c["version"]) for c in self.bom["components"]
                   if c["type"] == "operating-system"]
        # The Visual Studio build's libraries come from vcpkg's ports, not from the system.
        self.assertEqual(systems, [(release["ID"], release["VERSION_ID"])] if MINGW else [])

    def test_readme_names_it(self):
        with open(os.path.join(self.root, "README.txt"), encoding="utf-8") as file:
            text = " ".join(file.read().split())
        self.assertIn("sbom.cdx.json the bill of materials (CycloneDX 1.6 JSON)", text)

    def test_carries_the_build_time_and_no_other(self):
        with zipfile.ZipFile(package_files.PACKAGE) as archive:
            build_time = calendar.timegm(archive.getinfo(SBOM).date_time + (0, 0, 0))
        stamp = calendar.timegm(time.strptime(self.bom["metadata"]["timestamp"],
                                              "%Y-%m-%dT%H:%M:%SZ"))
        # The zip format keeps times to two seconds.
        self.assertLessEqual(abs(stamp - build_time), 2)
        self.assertRegex(self.bom["serialNumber"], "^urn:uuid:[0-9a-f-]{36}$")


if __name__ == "__main__":
    package_files.check_packages_are_current()
    unittest.main(verbosity=2)
