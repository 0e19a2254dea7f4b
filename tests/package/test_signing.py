#!/usr/bin/env python3
"""A signed package, made in a fresh build tree with a throwaway self-signed code-signing
certificate that openssl makes for the test: each of the project's own binaries verifies
against that certificate with osslsigncode, signed with SHA-256 at the build time; the runtime
DLLs stay unsigned; a file changed after signing fails; signing again gives the same bytes; the
password is in no file of the build tree and in no output. A certificate that cannot sign code
stops the build before the package step, and no package is made. Each other refusal of the
signing step is a case of test_sign_step.py, which runs the step alone, in seconds."""

import os
import secrets
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile
from hashlib import sha256

import fresh_tree
from package_flavour import FLAVOUR
from pe_image import PeImage

OPENSSL = shutil.which("openssl")
OSSLSIGNCODE = shutil.which("osslsigncode")
SUBJECT = "KX package test signer"
SIGNED = ["KXProvider.dll", "kxquery/kxquery.exe", "kxquery/KXProvider.dll",
          "kxquery/HostServices.dll", "kxquery/sample-kxfwscan/KXFwScan.dll"]
UNSIGNED = FLAVOUR.runtime + ["kxquery/" + name for name in FLAVOUR.runtime]


def make_pkcs12(folder, name, password_file, extended_key_usage):
    """A self-signed certificate with its key, in a PKCS#12 file sealed by the password file,
    and the certificate alone in PEM for the verification."""
    key, certificate, pkcs12 = (os.path.join(folder, name + suffix)
                                for suffix in (".key", ".pem", ".p12"))
    subprocess.run([OPENSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", certificate, "-days", "2", "-subj", "/CN=" + SUBJECT,
                    "-addext", "keyUsage=critical,digitalSignature",
                    "-addext", "extendedKeyUsage=" + extended_key_usage],
                   check=True, capture_output=True)
    subprocess.run([OPENSSL, "pkcs12", "-export", "-in", certificate, "-inkey", key,
                    "-out", pkcs12, "-passout", "file:" + password_file],
                   check=True, capture_output=True)
    os.remove(key)
    return pkcs12, certificate


def verify(path, certificate):
    return subprocess.run([OSSLSIGNCODE, "verify", "-CAfile", certificate, "-in", path],
                          capture_output=True, text=True)


def sign_options(pkcs12, password_file):
    return ["-DKX_SIGN_PKCS12=" + pkcs12, "-DKX_SIGN_PASSWORD_FILE=" + password_file]


@unittest.skipUnless(OPENSSL and OSSLSIGNCODE, "openssl and osslsigncode: scripts/setup.sh")
class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kx-signing-")
        cls.password = secrets.token_hex(16)
        cls.password_file = cls.write("password.txt", cls.password + "\n")
        cls.pkcs12, cls.certificate = make_pkcs12(cls.scratch, "signer", cls.password_file,
                                                  "codeSigning")
        cls.build = os.path.join(cls.scratch, "build")
        cls.output = ""
        configured = cls.step(fresh_tree.configure(
            fresh_tree.SOURCE_DIR, cls.build, *sign_options(cls.pkcs12, cls.password_file)))
        cls.build_time = fresh_tree.build_time(configured.stdout)
        cls.step(fresh_tree.build_package(cls.build))
        cls.root = os.path.join(cls.scratch, "package")
        with zipfile.ZipFile(os.path.join(cls.build, fresh_tree.PACKAGE_NAMES[0])) as archive:
            archive.extractall(cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    @classmethod
    def write(cls, name, text):
        path = os.path.join(cls.scratch, name)
        with open(path, "w", encoding="ascii") as file:
            file.write(text)
        return path

    @classmethod
    def step(cls, result):
        cls.output += result.stdout + result.stderr
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)
        return result

    def signed_files(self):
        folder = os.path.join(self.build, "package-stage", "signed")
        contents = {}
        for parent, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(parent, name)
                with open(path, "rb") as file:
                    contents[os.path.relpath(path, folder)] = file.read()
        return contents

    def test_each_of_our_binaries_verifies_signed_at_the_build_time(self):
        # osslsigncode writes the day of the month without a leading zero.
        moment = time.gmtime(self.build_time)
        signing_time = time.strftime("%b {} %H:%M:%S %Y GMT", moment).format(moment.tm_mday)
        for path in SIGNED:
            with self.subTest(path=path):
                result = verify(os.path.join(self.root, path), self.certificate)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertRegex(result.stdout, r"Message digest algorithm *: SHA256\n")
                self.assertIn("Subject: /CN=" + SUBJECT, result.stdout)
                self.assertIn("Signing time: " + " ".join(signing_time.split()),
                              " ".join(result.stdout.split()))

    @unittest.skipUnless(UNSIGNED, "the package carries no runtime DLL")
    def test_the_runtime_dlls_stay_unsigned(self):
        for path in UNSIGNED:
            with self.subTest(path=path):
                image = PeImage(os.path.join(self.root, path))
                self.assertEqual(image.certificate_table_size(), 0)

    def test_a_file_changed_after_signing_fails_verification(self):
        provider = os.path.join(self.root, "KXProvider.dll")
        image = PeImage(provider)
        cases = [("a byte of code", image.section_file_offset(".text") + 16),
                 ("a byte of data", image.section_file_offset(".rdata") + 16)]
        for name, offset in cases:
            with self.subTest(name):
                changed = os.path.join(self.scratch, "changed.dll")
                shutil.copyfile(provider, changed)
                with open(changed, "r+b") as file:
                    file.seek(offset)
                    byte = file.read(1)
                    file.seek(offset)
                    file.write(bytes([byte[0] ^ 0xFF]))
                self.assertNotEqual(verify(changed, self.certificate).returncode, 0)

    def test_checksums_and_readme_are_those_of_the_signed_files(self):
        with open(os.path.join(self.root, "SHA256SUMS"), encoding="ascii") as file:
            listed = dict(reversed(line.rstrip("\n").split("  ", 1)) for line in file)
        for path in SIGNED:
            with self.subTest(path=path), open(os.path.join(self.root, path), "rb") as file:
                self.assertEqual(sha256(file.read()).hexdigest(), listed[path])
        with open(os.path.join(self.root, "README.txt"), encoding="utf-8") as file:
            text = " ".join(file.read().split())
        self.assertIn("KXProvider.dll, kxquery.exe, HostServices.dll and the stand-in "
                      "KXFwScan.dll carry an Authenticode signature", text)
        self.assertNotIn("The binaries in this package are unsigned", text)

    def test_signing_again_gives_the_same_bytes(self):
        before = self.signed_files()
        self.assertEqual(sorted(os.path.basename(p) for p in before),
                         sorted({os.path.basename(p) for p in SIGNED}))
        self.step(fresh_tree.run("--build", self.build, "--target", "kx_package_sign"))
        after = self.signed_files()
        self.assertEqual(sorted(after), sorted(before))
        self.assertEqual([name for name in before if after[name] != before[name]], [],
                         "signed into other bytes")

    def test_the_password_is_in_no_file_of_the_build_tree_and_no_output(self):
        needle = self.password.encode()
        for directory, _, names in os.walk(self.build):
            for name in names:
                path = os.path.join(directory, name)
                if os.path.islink(path):
                    continue
                with self.subTest(path=path), open(path, "rb") as file:
                    self.assertNotIn(needle, file.read())
        self.assertNotIn(self.password, self.output)

    def test_a_refused_certificate_stops_the_build_and_packages_nothing(self):
        server_pkcs12, _ = make_pkcs12(self.scratch, "server", self.password_file,
                                       "serverAuth")
        packages = [os.path.join(self.build, name) for name in fresh_tree.PACKAGE_NAMES]
        try:
            for package in filter(os.path.exists, packages):
                os.remove(package)
            self.step(fresh_tree.run(self.build, *sign_options(server_pkcs12,
                                                               self.password_file)))
            result = fresh_tree.run("--build", self.build, "--target", "kx_package_inputs")
            output = " ".join((result.stdout + result.stderr).split())
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("Signing the package:", output)
            self.assertIn(server_pkcs12, output)
            self.assertIn("cannot sign code", output)
            self.assertNotIn(self.password, output)
            self.assertFalse(os.path.exists(os.path.join(self.build, "package-stage", "signed")))
            packaged = fresh_tree.run("--build", self.build, "--target", "package")
            self.assertNotEqual(packaged.returncode, 0)
            self.assertEqual([p for p in packages if os.path.exists(p)], [])
        finally:
            # The tree as the other tests find it.
            self.step(fresh_tree.run(self.build, *sign_options(self.pkcs12,
                                                               self.password_file)))
            self.step(fresh_tree.build_package(self.build))


if __name__ == "__main__":
    unittest.main(verbosity=2)
