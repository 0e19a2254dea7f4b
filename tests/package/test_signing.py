#!/usr/bin/env python3
"""A signed package, made in a fresh build tree by the documented flow (configure with the two
settings, build, then the package target), with a throwaway self-signed code-signing
certificate that openssl makes for the test, so one issued after the last commit: each of the
project's own binaries but the sample discovery library verifies against that certificate with
osslsigncode, signed with SHA-256 at the build time; the runtime DLLs and the sample stay
unsigned; SHA256SUMS.p7s verifies with openssl cms; a file changed after signing fails; the
package target signs each file once, and not at all when the build has signed it; signing again
gives the same bytes; the password is in no file of the build tree and in no output. A
certificate that cannot sign code, or that has expired since the commit, stops the package
target, and no package is made. Each other refusal of the signing step is a case of
test_sign_step.py, which runs the step alone, in seconds."""

import calendar
import json
import os
import secrets
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from collections import Counter
from hashlib import sha256

import fresh_tree
from package_flavour import FLAVOUR
from pe_image import PeImage

OPENSSL = shutil.which("openssl")
OSSLSIGNCODE = shutil.which("osslsigncode")
SUBJECT = "KX package test signer"
SIGNED = ["KXProvider.dll", "kxquery/kxquery.exe", "kxquery/KXProvider.dll",
          "kxquery/HostServices.dll"]
# The files the step signs: both KXProvider.dll are copies of one.
SIGNED_FILES = 3
SAMPLE = "kxquery/sample-kxfwscan/KXFwScan.dll"
UNSIGNED = (FLAVOUR.runtime + ["kxquery/" + name for name in FLAVOUR.runtime]
            + [SAMPLE])
DAY = 86400
# osslsigncode as the build runs it, recording each command line first.
WRAPPER = """import json, subprocess, sys
with open({log!r}, "a", encoding="utf-8") as log:
    log.write(json.dumps(sys.argv[1:]) + "\\n")
sys.exit(subprocess.run([{real!r}] + sys.argv[1:]).returncode)
"""


def openssl(*args):
    subprocess.run([OPENSSL] + list(args), check=True, capture_output=True)


def make_pkcs12(folder, name, password_file, extended_key_usage, valid=None):
    """A self-signed certificate with its key, in a PKCS#12 file sealed by the password file,
    and the certificate alone in PEM for the verification: valid from now for two days, or
    for valid, a pair of times in seconds since 1970."""
    key, certificate, pkcs12, config = (os.path.join(folder, name + suffix)
                                        for suffix in (".key", ".pem", ".p12", ".cnf"))
    extensions = ["basicConstraints=critical,CA:FALSE", "keyUsage=critical,digitalSignature",
                  "extendedKeyUsage=" + extended_key_usage]
    subject = "/CN=" + SUBJECT
    if valid is None:
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                "-out", certificate, "-days", "2", "-subj", subject,
                *[option for extension in extensions for option in ("-addext", extension)])
    else:
        # openssl req takes no start date: openssl ca, on a database of its own.
        database = os.path.join(folder, name + "-ca")
        os.makedirs(database)
        open(os.path.join(database, "index.txt"), "w").close()
        with open(os.path.join(database, "serial"), "w", encoding="ascii") as file:
            file.write("01\n")
        with open(config, "w", encoding="ascii") as file:
            file.write("\n".join(["[ca]", "default_ca = kx", "[kx]",
                                  "database = %s/index.txt" % database,
                                  "new_certs_dir = " + database,
                                  "serial = %s/serial" % database, "default_md = sha256",
                                  "policy = policy", "[policy]", "commonName = supplied",
                                  "[extensions]"] + extensions) + "\n")
        request = os.path.join(folder, name + ".csr")
        stamp = "%Y%m%d%H%M%SZ"
        openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                "-subj", subject, "-out", request)
        openssl("ca", "-batch", "-config", config, "-selfsign", "-keyfile", key,
                "-in", request, "-out", certificate, "-notext", "-extensions", "extensions",
                "-startdate", time.strftime(stamp, time.gmtime(valid[0])),
                "-enddate", time.strftime(stamp, time.gmtime(valid[1])))
    openssl("pkcs12", "-export", "-in", certificate, "-inkey", key, "-out", pkcs12,
            "-passout", "file:" + password_file)
    os.remove(key)
    return pkcs12, certificate


def not_before(certificate):
    """The certificate's notBefore, in seconds since 1970."""
    printed = subprocess.run([OPENSSL, "x509", "-in", certificate, "-noout", "-startdate"],
                             check=True, capture_output=True, text=True).stdout
    return calendar.timegm(time.strptime(printed.strip().split("=", 1)[1],
                                         "%b %d %H:%M:%S %Y GMT"))


def verify(path, certificate):
    return subprocess.run([OSSLSIGNCODE, "verify", "-CAfile", certificate, "-in", path],
                          capture_output=True, text=True)


@unittest.skipUnless(OPENSSL and OSSLSIGNCODE, "openssl and osslsigncode: scripts/setup.sh")
class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kx-signing-")
        cls.password = secrets.token_hex(16)
        cls.password_file = cls.write("password.txt", cls.password + "\n")
        # Issued after the last commit, the build time, even in the second of a commit.
        committed = int(subprocess.run(["git", "log", "-1", "--format=%ct"], check=True,
                                       capture_output=True, text=True,
                                       cwd=fresh_tree.SOURCE_DIR).stdout)
        while time.time() < committed + 1:
            time.sleep(0.2)
        cls.pkcs12, cls.certificate = make_pkcs12(cls.scratch, "signer", cls.password_file,
                                                  "codeSigning")
        cls.log = os.path.join(cls.scratch, "osslsigncode.log")
        cls.osslsigncode = cls.write("osslsigncode", "#!" + sys.executable + "\n"
                                     + WRAPPER.format(log=cls.log, real=OSSLSIGNCODE))
        os.chmod(cls.osslsigncode, 0o755)
        cls.build = os.path.join(cls.scratch, "build")
        cls.output = ""
        # The flow of building.md: configure with the settings, build, then the package.
        configured = cls.step(fresh_tree.configure(
            fresh_tree.SOURCE_DIR, cls.build, *cls.sign_options(cls.pkcs12), whole=True))
        cls.build_time = fresh_tree.build_time(configured.stdout)
        cls.signed_by_the_build = cls.signatures(
            "--build", cls.build, "--parallel", fresh_tree.JOBS)
        cls.signed_by_the_package = cls.signatures("--build", cls.build, "--target", "package")
        cls.root = os.path.join(cls.scratch, "package")
        with zipfile.ZipFile(os.path.join(cls.build, fresh_tree.PACKAGE_NAMES[0])) as archive:
            archive.extractall(cls.root)

    @classmethod
    def sign_options(cls, pkcs12):
        return ["-DKX_SIGN_PKCS12=" + pkcs12, "-DKX_SIGN_PASSWORD_FILE=" + cls.password_file,
                "-DKX_OSSLSIGNCODE=" + cls.osslsigncode]

    @classmethod
    def signatures(cls, *args):
        """Runs CMake; how often osslsigncode signed and verified a file meanwhile."""
        if os.path.exists(cls.log):
            os.remove(cls.log)
        cls.step(fresh_tree.run(*args))
        if not os.path.exists(cls.log):
            return Counter()
        with open(cls.log, encoding="utf-8") as file:
            lines = [json.loads(line) for line in file]
        return Counter(line[0] for line in lines if "-in" in line)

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

    def test_a_certificate_issued_after_the_last_commit_signs_once_through_the_flow(self):
        self.assertLess(self.build_time, not_before(self.certificate), "issued before the commit")
        self.assertEqual(self.signed_by_the_build,
                         Counter(sign=SIGNED_FILES, verify=SIGNED_FILES))
        self.assertEqual(self.signed_by_the_package, Counter(), "signed again by the package")
        for name in fresh_tree.PACKAGE_NAMES:
            self.assertTrue(os.path.exists(os.path.join(self.build, name)), name)

    def test_the_package_target_signs_each_file_once(self):
        shutil.rmtree(os.path.join(self.build, "package-stage", "signed"))
        self.assertEqual(self.signatures("--build", self.build, "--target", "package"),
                         Counter(sign=SIGNED_FILES, verify=SIGNED_FILES))

    def test_sha256sums_carries_a_detached_signature_that_openssl_cms_verifies(self):
        checksums = os.path.join(self.root, "SHA256SUMS")
        signature = checksums + ".p7s"

        def verify_checksums():
            return subprocess.run([OPENSSL, "cms", "-verify", "-binary", "-inform", "DER",
                                   "-in", signature, "-content", checksums,
                                   "-CAfile", self.certificate, "-purpose", "any",
                                   "-out", os.devnull], capture_output=True, text=True)

        verified = verify_checksums()
        self.assertEqual(verified.returncode, 0, verified.stderr)
        with open(checksums, "rb") as file:
            original = file.read()
        try:
            with open(checksums, "ab") as file:
                file.write(b"%s  planted.dll\n" % (b"0" * 64))
            self.assertNotEqual(verify_checksums().returncode, 0, "a changed SHA256SUMS")
        finally:
            with open(checksums, "wb") as file:
                file.write(original)

    def test_each_of_our_binaries_verifies_signed_at_the_build_time(self):
        # As osslsigncode prints it: the day of the month not padded with a zero.
        signed = time.gmtime(self.build_time)
        signing_time = time.strftime("%b {} %H:%M:%S %Y GMT", signed).format(signed.tm_mday)
        for path in SIGNED:
            with self.subTest(path=path):
                result = verify(os.path.join(self.root, path), self.certificate)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertRegex(result.stdout, r"Message digest algorithm *: SHA256\n")
                self.assertIn("Subject: /CN=" + SUBJECT, result.stdout)
                self.assertIn("Signing time: " + " ".join(signing_time.split()),
                              " ".join(result.stdout.split()))

    def test_the_runtime_dlls_and_the_sample_discovery_library_stay_unsigned(self):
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
        self.assertIn("KXProvider.dll (both copies), kxquery.exe and HostServices.dll carry an "
                      "Authenticode signature", text)
        self.assertIn("SHA256SUMS.p7s is a detached CMS signature of SHA256SUMS", text)
        self.assertIn("kxquery\\sample-kxfwscan\\KXFwScan.dll is not signed", text)
        self.assertIn("on purpose", text)
        self.assertNotIn(FLAVOUR.unsigned, text)

    def test_signing_again_gives_the_same_bytes(self):
        before = self.signed_files()
        self.assertEqual(sorted(os.path.basename(p) for p in before),
                         sorted({os.path.basename(p) for p in SIGNED}))
        shutil.rmtree(os.path.join(self.build, "package-stage", "signed"))
        self.assertEqual(self.signatures("--build", self.build, "--target", "kx_package_sign"),
                         Counter(sign=SIGNED_FILES, verify=SIGNED_FILES))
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

    def test_a_refused_certificate_stops_the_package_and_packages_nothing(self):
        now = int(time.time())
        self.assertLess(self.build_time, now - 1, "a commit of this very second")
        # case: the certificate's extended key usage and validity, the message's words
        cases = [("server authentication only", "serverAuth", None, "does not include Code "
                  "Signing"),
                 ("expired after the last commit", "codeSigning",
                  (self.build_time - DAY, now - 1), "it has expired")]
        packages = [os.path.join(self.build, name) for name in fresh_tree.PACKAGE_NAMES]
        try:
            for name, usage, valid, text in cases:
                with self.subTest(name):
                    pkcs12, _ = make_pkcs12(self.scratch, name.replace(" ", "-"),
                                            self.password_file, usage, valid)
                    for package in filter(os.path.exists, packages):
                        os.remove(package)
                    self.step(fresh_tree.run(self.build, *self.sign_options(pkcs12)))
                    result = fresh_tree.run("--build", self.build, "--target", "package")
                    output = " ".join((result.stdout + result.stderr).split())
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("Signing the package:", output)
                    self.assertIn(pkcs12, output)
                    self.assertIn("cannot sign code", output)
                    self.assertIn(text, output)
                    self.assertNotIn(self.password, output)
                    self.assertFalse(os.path.exists(os.path.join(self.build, "package-stage",
                                                                 "signed")))
                    self.assertEqual([p for p in packages if os.path.exists(p)], [])
        finally:
            # The tree as the other tests find it.
            self.step(fresh_tree.run(self.build, *self.sign_options(self.pkcs12)))
            self.step(fresh_tree.run("--build", self.build, "--target", "package"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
