#!/usr/bin/env python3
"""The release package as a user unpacks it: exactly the files it should hold, each binary
finding what it imports, checksums, licence notices, and kxquery run from the unpacked folder
under Wine printing the README's sample values and the package's version. The symbols package
beside it: a debug file for every binary, matching its debug link."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from hashlib import sha256

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import PackageFiles  # noqa: E402
from windows_program import run, windows_path  # noqa: E402

README = os.environ["KX_README"]
OBJDUMP = os.environ["KX_OBJDUMP"]
ADDR2LINE = os.environ["KX_ADDR2LINE"]

RUNTIME = ["libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libwinpthread-1.dll"]
LICENSES = ["licenses/%s.txt" % name
            for name in ("libstdc++-libgcc", "mingw-w64", "CLI11", "nlohmann-json", "Boost")]
BINARIES = (["KXProvider.dll"] + RUNTIME +
            ["kxquery/" + name for name in ["kxquery.exe", "KXProvider.dll", "HostServices.dll"]
             + RUNTIME] + ["kxquery/sample-kxfwscan/KXFwScan.dll"])
EXPECTED = sorted(BINARIES + LICENSES + ["README.txt", "SHA256SUMS"])

# What Windows itself provides; everything else a binary imports must lie beside it.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "version.dll",
               "ntdll.dll", "shell32.dll"}
# The provider in the host's plugin folder imports the host's own services library.
FROM_THE_HOST = {".": {"hostservices.dll"}}


def readme_sample():
    blocks, block = [], None
    with open(README, encoding="utf-8") as file:
        for line in file:
            if line.startswith("```"):
                if block is not None:
                    blocks.append("".join(block))
                block = [] if block is None else None
            elif block is not None:
                block.append(line)
    sample = [b for b in blocks if b and all(l.startswith("KX_System.") for l in b.splitlines())]
    if len(sample) != 1:
        raise AssertionError("README.md holds %d blocks of sample values" % len(sample))
    return sample[0].encode()


def sections(path):
    dump = subprocess.run([OBJDUMP, "-h", path], capture_output=True, text=True, check=True)
    return re.findall(r"^\s*\d+\s+(\S+)", dump.stdout, re.M)


def debug_link(path):
    """The file name and CRC-32 that the binary's .gnu_debuglink section names."""
    dump = subprocess.run([OBJDUMP, "-s", "-j", ".gnu_debuglink", path], capture_output=True,
                          text=True, check=True).stdout
    data = b""
    for line in dump.splitlines():
        address = re.match(r"^ ([0-9a-f]+) ", line)
        if address:
            # Four words of eight hexadecimal digits follow the address, then the text.
            data += bytes.fromhex(line[address.end():address.end() + 35].replace(" ", ""))
    name = data.partition(b"\0")[0]
    crc_offset = (len(name) + 1 + 3) & ~3
    return name.decode(), struct.unpack_from("<I", data, crc_offset)[0]


class PackageTest(PackageFiles.UnpackedPackages):
    def kxquery(self, *args):
        # An empty working folder: a DLL missing beside kxquery must not be found elsewhere.
        with tempfile.TemporaryDirectory(prefix="kx-cwd-") as cwd:
            return run(windows_path(os.path.join(self.root, "kxquery", "kxquery.exe")), *args,
                       cwd=cwd)

    def test_package_holds_exactly_the_expected_files(self):
        self.assertEqual(self.files(self.root), EXPECTED)

    def test_checksums_cover_every_other_file_and_match(self):
        with open(os.path.join(self.root, "SHA256SUMS"), encoding="ascii") as file:
            listed = dict(reversed(line.rstrip("\n").split("  ", 1)) for line in file)
        self.assertEqual(sorted(listed), [f for f in EXPECTED if f != "SHA256SUMS"])
        for path, digest in listed.items():
            with self.subTest(path=path), open(os.path.join(self.root, path), "rb") as file:
                self.assertEqual(sha256(file.read()).hexdigest(), digest)

    def test_every_binary_finds_what_it_imports_beside_it(self):
        for path in BINARIES:
            with self.subTest(path=path):
                folder = os.path.dirname(path) or "."
                beside = {name.lower() for name in os.listdir(os.path.join(self.root, folder))}
                dump = subprocess.run([OBJDUMP, "-p", os.path.join(self.root, path)],
                                      capture_output=True, text=True, check=True).stdout
                imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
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
        with open(os.path.join(self.root, "licenses/libstdc++-libgcc.txt"), encoding="utf-8") as f:
            self.assertIn("GCC RUNTIME LIBRARY EXCEPTION", f.read())

    def test_readme_is_for_mingw_hosts_with_crlf_line_endings(self):
        with open(os.path.join(self.root, "README.txt"), "rb") as file:
            data = file.read()
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a line ends in LF")
        self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), "a lone CR")
        text = " ".join(data.decode("utf-8").split())
        self.assertIn("This package is for hosts built with MinGW-w64 GCC", text)
        for dll in RUNTIME:
            self.assertIn(dll, text)

    def test_kxquery_prints_the_readme_sample_from_the_unpacked_folder(self):
        cases = [("its own provider", []),
                 ("the provider for the host", ["--provider",
                                                windows_path(os.path.join(self.root,
                                                                          "KXProvider.dll"))])]
        for name, args in cases:
            with self.subTest(name):
                result = self.kxquery("--all", *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, readme_sample())
                self.assertEqual(result.stderr, b"")

    def test_version_shows_the_package_version(self):
        cases = [os.path.join(self.root, "kxquery", "KXProvider.dll"),
                 os.path.join(self.root, "KXProvider.dll")]
        for provider in cases:
            with self.subTest(provider=provider):
                args = [] if provider == cases[0] else ["--provider", windows_path(provider)]
                result = self.kxquery("--version", *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                build = (r" \(C\+\+ ABI: MinGW-w64 GCC with libstdc\+\+; "
                         r"compiler: GCC \d+\.\d+\.\d+\)")
                lines = result.stdout.decode().splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertRegex(lines[0], "^" + re.escape("kxquery " + PackageFiles.VERSION) +
                                 build + "$")
                self.assertRegex(lines[1], "^" + re.escape("provider %s: FileVersion %s" % (
                    windows_path(provider), ".".join(str(n) for n in PackageFiles.version_quad())))
                    + build + "$")

    def test_symbols_package_holds_the_debug_file_each_binary_links_to(self):
        self.assertEqual(self.files(self.symbols), sorted(b + ".debug" for b in BINARIES))
        for path in BINARIES:
            with self.subTest(path=path):
                binary = os.path.join(self.root, path)
                symbols = os.path.join(self.symbols, path + ".debug")
                name, crc = debug_link(binary)
                self.assertEqual(name, os.path.basename(path) + ".debug")
                with open(symbols, "rb") as file:
                    self.assertEqual(zlib.crc32(file.read()), crc)
                self.assertNotIn(".debug_info", sections(binary))
                self.assertIn(".debug_info", sections(symbols))

    def test_symbols_map_the_providers_entry_point_to_its_source(self):
        dump = subprocess.run([OBJDUMP, "-p", os.path.join(self.root, "KXProvider.dll")],
                              capture_output=True, text=True, check=True).stdout
        image_base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", dump, re.M).group(1), 16)
        # The provider's one export is TN_GetValue.
        entry = int(re.search(r"\[\s*0\] \+base\[\s*\d+\]\s+([0-9a-f]+) Export RVA", dump).group(1),
                    16)
        result = subprocess.run(
            [ADDR2LINE, "-e", os.path.join(self.symbols, "KXProvider.dll.debug"), "-f",
             hex(image_base + entry)], capture_output=True, text=True, check=True)
        function, location = result.stdout.splitlines()[:2]
        self.assertEqual(function, "TN_GetValue")
        self.assertRegex(location, r"provider/KXProvider\.cpp:\d+$")


if __name__ == "__main__":
    PackageFiles.check_packages_are_current()
    unittest.main(verbosity=2)
