#!/usr/bin/env python3
"""The signing step on its own, in seconds: cmake/scripts/KxSign.cmake run with cmake -P on a
small DLL of the build, with throwaway certificates that openssl makes for each case, and the
signing settings checked by configuring a project that holds only cmake/modules/KxSigning.cmake
(tests/package/signing-tree). openssl and osslsigncode run through wrappers that record their
own command lines, so that a password on one of them is seen."""

import json
import os
import re
import secrets
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

OPENSSL = shutil.which("openssl")
OSSLSIGNCODE = shutil.which("osslsigncode")
CMAKE = os.environ["KX_CMAKE"]
SOURCE_DIR = os.environ["KX_SOURCE_DIR"]
SCRIPT = os.path.join(SOURCE_DIR, "cmake", "scripts", "KxSign.cmake")
CHECKSUMS_SCRIPT = os.path.join(SOURCE_DIR, "cmake", "scripts", "KxSignChecksums.cmake")
SIGNING_TREE = os.path.join(SOURCE_DIR, "tests", "package", "signing-tree")
DLL = os.environ["KX_VERSIONED_FIXTURE"]
NAMES = ["one.dll", "sub/two.dll"]
DAY = 86400
CODE_SIGNING = ["keyUsage=critical,digitalSignature", "extendedKeyUsage=codeSigning"]
ROOT = ["basicConstraints=critical,CA:TRUE", "keyUsage=critical,keyCertSign,cRLSign"]
FAULTS = (None, "corrupt", "sha1")

# A program that records its command line, then runs the real one. As a faulty signer would,
# "corrupt" also changes a byte of the file it has just signed, and "sha1" signs with SHA-1
# whatever digest it is told.
WRAPPER = """import json, os, subprocess, sys
with open({log!r}, "a", encoding="utf-8") as log:
    log.write(json.dumps(sys.argv[1:]) + "\\n")
args = sys.argv[1:]
if {fault!r} == "sha1" and args[0] == "sign":
    args[args.index("-h") + 1] = "sha1"
status = subprocess.run([{real!r}] + args).returncode
if {fault!r} == "corrupt" and args[0] == "sign" and status == 0:
    with open(sys.argv[sys.argv.index("-out") + 1], "r+b") as file:
        file.seek(1024)
        byte = file.read(1)[0]
        file.seek(1024)
        file.write(bytes([byte ^ 0xFF]))
sys.exit(status)
"""


def iso(seconds):
    """A time as openssl's -dateopt iso_8601 prints it, and the step's messages with it."""
    return time.strftime("%Y-%m-%d %H:%M:%SZ", time.gmtime(seconds))


def words(result):
    return " ".join((result.stdout + result.stderr).split())


@unittest.skipUnless(OPENSSL and OSSLSIGNCODE, "openssl and osslsigncode: scripts/setup.sh")
class SignStepTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kx-sign-step-")
        cls.now = int(time.time())
        cls.serial = 0
        cls.password = secrets.token_hex(16)
        cls.password_file = cls.write("password.txt", cls.password + "\n")
        cls.key = cls.path("signer.key")
        cls.openssl(["genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
                     "-out", cls.key])
        cls.stage = cls.path("stripped")
        for name in NAMES:
            os.makedirs(os.path.dirname(os.path.join(cls.stage, name)), exist_ok=True)
            shutil.copyfile(DLL, os.path.join(cls.stage, name))
        cls.log = cls.path("command-lines.txt")
        cls.programs = {fault: (cls.wrapper("openssl", OPENSSL, fault),
                                cls.wrapper("osslsigncode", OSSLSIGNCODE, fault))
                        for fault in FAULTS}
        cls.good, cls.good_certificate = cls.pkcs12("good", CODE_SIGNING)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    @classmethod
    def path(cls, name):
        return os.path.join(cls.scratch, name)

    @classmethod
    def write(cls, name, text):
        with open(cls.path(name), "w", encoding="ascii") as file:
            file.write(text)
        return cls.path(name)

    @classmethod
    def openssl(cls, args):
        subprocess.run([OPENSSL] + args, check=True, capture_output=True, cwd=cls.scratch)

    @classmethod
    def wrapper(cls, name, real, fault):
        folder = cls.path(fault or "wrappers")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write("#!" + sys.executable + "\n"
                       + WRAPPER.format(log=cls.log, real=real, fault=fault))
        os.chmod(path, 0o755)
        return path

    @classmethod
    def new_key(cls, name, algorithm, option):
        """A key of its own for a case: algorithm and option as openssl genpkey takes them."""
        key = cls.path(name + ".key")
        cls.openssl(["genpkey", "-algorithm", algorithm, "-pkeyopt", option, "-out", key])
        return key

    @classmethod
    def certificate(cls, name, extensions, valid_from=-DAY, valid_to=DAY, key=None,
                    digest="sha256", issuer=None):
        """A certificate of key (the test's own by default) with these extensions, valid for
        the seconds around now given, signed with digest by issuer (a certificate and its key)
        or by itself."""
        key = key or cls.key
        folder = cls.path("ca-" + name)
        os.makedirs(folder)
        open(os.path.join(folder, "index.txt"), "w").close()
        config = cls.write(name + ".cnf", "\n".join(
            ["[ca]", "default_ca = kx", "[kx]", "database = %s/index.txt" % folder,
             "new_certs_dir = " + folder, "serial = %s/serial" % folder, "default_md = sha256",
             "policy = policy", "unique_subject = no", "[policy]", "commonName = supplied",
             "[extensions]"] + extensions) + "\n")
        # Each certificate its own serial number: a verifier finds the signer by its issuer
        # and serial, and would take a root of the same serial for the leaf below it.
        cls.serial += 1
        cls.write(os.path.join(folder, "serial"), "%04X\n" % cls.serial)
        request, certificate = (cls.path(name + suffix) for suffix in (".csr", ".pem"))
        stamp = "%Y%m%d%H%M%SZ"
        cls.openssl(["req", "-new", "-key", key, "-subj", "/CN=KX test " + name,
                     "-out", request])
        signer = (["-cert", issuer[0], "-keyfile", issuer[1]] if issuer
                  else ["-selfsign", "-keyfile", key])
        cls.openssl(["ca", "-batch", "-config", config, "-in", request, "-out", certificate,
                     "-notext", "-extensions", "extensions", "-md", digest] + signer
                    + ["-startdate", time.strftime(stamp, time.gmtime(cls.now + valid_from)),
                       "-enddate", time.strftime(stamp, time.gmtime(cls.now + valid_to))])
        return certificate

    @classmethod
    def bundle(cls, name, certificate, key=None, chain=()):
        """The certificate, its key and the chain's certificates in a PKCS#12 file sealed by
        the password file."""
        pkcs12 = cls.path(name + ".p12")
        extra = []
        if chain:
            extra = ["-certfile", cls.write(name + "-chain.pem", "".join(
                open(path, encoding="ascii").read() for path in chain))]
        cls.openssl(["pkcs12", "-export", "-in", certificate, "-inkey", key or cls.key,
                     "-out", pkcs12, "-passout", "file:" + cls.password_file] + extra)
        return pkcs12

    @classmethod
    def pkcs12(cls, name, extensions, valid_from=-DAY, valid_to=DAY, key=None,
               digest="sha256"):
        """A self-signed certificate with these extensions in a PKCS#12 file, and the
        certificate alone in PEM."""
        certificate = cls.certificate(name, extensions, valid_from, valid_to, key, digest)
        return cls.bundle(name, certificate, key), certificate

    def command_lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as file:
            return [json.loads(line) for line in file]

    def sign(self, pkcs12, password_file=None, build_time=None, fault=None, trust_anchor="",
             environment=None, again=False):
        """The step run as the build runs it, on the settings file it reads; a fresh run
        unless again, which keeps what an earlier run signed."""
        self.output = self.path("signed")
        if not again:
            shutil.rmtree(self.output, ignore_errors=True)
        return self.run_step(SCRIPT, [], pkcs12, password_file, build_time, fault,
                             trust_anchor, environment)

    def sign_checksums(self, checksums, pkcs12, password_file=None, trust_anchor=""):
        """The install step that signs SHA256SUMS, on the same settings."""
        return self.run_step(CHECKSUMS_SCRIPT, ["-DKX_SIGN_CHECKSUMS=" + checksums], pkcs12,
                             password_file, trust_anchor=trust_anchor)

    def run_step(self, script, defines, pkcs12, password_file=None, build_time=None,
                 fault=None, trust_anchor="", environment=None):
        if os.path.exists(self.log):
            os.remove(self.log)
        openssl, osslsigncode = self.programs[fault]
        settings = {"KX_OSSLSIGNCODE": osslsigncode, "KX_OPENSSL": openssl,
                    "KX_SIGN_PKCS12": pkcs12,
                    "KX_SIGN_PASSWORD_FILE": password_file or self.password_file,
                    "KX_SIGN_TRUST_ANCHOR": trust_anchor, "KX_SIGN_TIMESTAMP_URL": "",
                    "KX_SIGN_TIME": str(self.now if build_time is None else build_time),
                    "KX_SIGN_INPUT_DIR": self.stage, "KX_SIGN_FILES": "|".join(NAMES),
                    "KX_SIGN_OUTPUT_DIR": self.path("signed")}
        path = self.write("sign-settings.cmake", "".join(
            "set(%s [==[%s]==])\n" % item for item in settings.items()))
        result = subprocess.run([CMAKE, "-DKX_SIGN_SETTINGS=" + path] + defines
                                + ["-P", script], capture_output=True, text=True,
                                env=dict(os.environ, **(environment or {})))
        self.assertNotIn(self.password, result.stdout + result.stderr)
        self.assertEqual([line for line in self.command_lines()
                          if self.password in " ".join(line)], [], "a password on a command line")
        return result

    def verify(self, path, certificate):
        return subprocess.run([OSSLSIGNCODE, "verify", "-CAfile", certificate, "-in", path],
                              capture_output=True, text=True)

    def assert_signed(self, result, certificate):
        """Signed, and verified here too unless certificate is None."""
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for name in NAMES if certificate else []:
            verified = self.verify(os.path.join(self.output, name), certificate)
            self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
            self.assertRegex(verified.stdout, r"Message digest algorithm *: SHA256\n")
            self.assertNotRegex(verified.stdout, r"digest algorithm *: (?!SHA256)")
        self.assertEqual(sorted(os.listdir(self.output)), sorted(["one.dll", "sub"]))

    def assert_refused(self, result, *texts):
        output = words(result)
        self.assertNotEqual(result.returncode, 0, output)
        self.assertIn("Signing the package:", output)
        for text in texts:
            self.assertIn(text, output)
        self.assertFalse(os.path.exists(self.output))
        self.assertFalse(os.path.exists(self.output + ".partial"))

    def test_a_certificate_for_code_signing_signs_with_sha256_and_says_when_it_lapses(self):
        result = self.sign(self.good)
        self.assert_signed(result, self.good_certificate)
        self.assertIn("signatures lapse with the certificate, on " + iso(self.now + DAY),
                      words(result))
        lines = self.command_lines()
        signed = [line[line.index("-out") + 1] for line in lines if line[0] == "sign"]
        verified = [line[line.index("-in") + 1] for line in lines
                    if line[0] == "verify" and "-in" in line]
        self.assertEqual(len(signed), len(NAMES))
        self.assertEqual(sorted(verified), sorted(signed), "every signed file verified")

    def test_certificates_that_can_sign_code(self):
        # case: the certificate's extensions, its validity around now, the build time, and
        # whether the test verifies the result too (its osslsigncode would fetch the list)
        cases = [("both code signing and any extended key usage",
                  ["keyUsage=critical,digitalSignature",
                   "extendedKeyUsage=codeSigning,anyExtendedKeyUsage"], -DAY, DAY, self.now,
                  True),
                 ("no key usage, which allows every usage", ["extendedKeyUsage=codeSigning"],
                  -DAY, DAY, self.now, True),
                 ("a build time before the certificate was issued", CODE_SIGNING, -3600, DAY,
                  self.now - 10 * DAY, True),
                 # The step needs no network: a verifier that fetched this list would fail.
                 ("a revocation list named, not fetched", CODE_SIGNING
                  + ["crlDistributionPoints=URI:http://127.0.0.1:9/kx.crl"], -DAY, DAY,
                  self.now, False)]
        for index, (name, extensions, valid_from, valid_to, build_time,
                    verify_here) in enumerate(cases):
            with self.subTest(name):
                pkcs12, certificate = self.pkcs12("accepted%d" % index, extensions,
                                                  valid_from, valid_to)
                result = self.sign(pkcs12, build_time=build_time)
                self.assert_signed(result, certificate if verify_here else None)

    def test_certificates_that_cannot_sign_code_are_refused_before_signing(self):
        # case: the certificate's extensions, its validity around now, the message's words
        dates = "valid from %s to %s"
        cases = [("expired", CODE_SIGNING, -3 * DAY, -DAY,
                  ["it has expired: " + dates % (iso(self.now - 3 * DAY), iso(self.now - DAY))]),
                 ("not valid yet", CODE_SIGNING, DAY, 2 * DAY,
                  ["it is not valid yet: " + dates % (iso(self.now + DAY),
                                                      iso(self.now + 2 * DAY))]),
                 ("no extended key usage", ["keyUsage=critical,digitalSignature"], -DAY, DAY,
                  ["it names no extended key usage"]),
                 ("no extension at all", ["basicConstraints=CA:FALSE"], -DAY, DAY,
                  ["it names no extended key usage"]),
                 ("server authentication only", ["keyUsage=critical,digitalSignature",
                                                 "extendedKeyUsage=serverAuth,clientAuth"],
                  -DAY, DAY, ["its extended key usage (TLS Web Server Authentication, TLS Web "
                              "Client Authentication) does not include Code Signing"]),
                 ("any extended key usage alone", ["keyUsage=critical,digitalSignature",
                                                   "extendedKeyUsage=anyExtendedKeyUsage"],
                  -DAY, DAY, ["its extended key usage (Any Extended Key Usage) does not "
                              "include Code Signing"]),
                 ("no digital signature usage", ["keyUsage=critical,keyEncipherment",
                                                 "extendedKeyUsage=codeSigning"], -DAY, DAY,
                  ["its key usage (Key Encipherment) does not allow digital signatures"])]
        for index, (name, extensions, valid_from, valid_to, texts) in enumerate(cases):
            with self.subTest(name):
                pkcs12, _ = self.pkcs12("refused%d" % index, extensions, valid_from, valid_to)
                result = self.sign(pkcs12)
                self.assert_refused(result, "cannot sign code", pkcs12, "KX test refused%d"
                                    % index, *texts)
                self.assertNotIn("sign", [line[0] for line in self.command_lines()])

    def test_unusable_files_are_refused(self):
        not_pkcs12 = self.write("not-pkcs12.p12", "this is no PKCS#12 file\n")
        wrong = secrets.token_hex(16)
        other_password = self.write("other-password.txt", wrong + "\n")
        folder = self.path("a-folder")
        os.makedirs(folder, exist_ok=True)
        missing = self.path("missing")
        # case: the PKCS#12 file, the password file, the message's words
        cases = [("missing PKCS#12 file", missing, None,
                  [missing + " (KX_SIGN_PKCS12) does not exist or is not a file"]),
                 ("a folder for the PKCS#12 file", folder, None,
                  [folder + " (KX_SIGN_PKCS12) does not exist or is not a file"]),
                 ("a folder for the password file", self.good, folder,
                  [folder + " (KX_SIGN_PASSWORD_FILE) does not exist or is not a file"]),
                 ("not a PKCS#12 file", not_pkcs12, None, ["cannot read " + not_pkcs12]),
                 ("wrong password", self.good, other_password, ["cannot read " + self.good])]
        for name, pkcs12, password_file, texts in cases:
            with self.subTest(name):
                result = self.sign(pkcs12, password_file)
                self.assert_refused(result, *texts)
                self.assertNotIn(wrong, words(result))

    def test_a_signature_that_does_not_verify_stops_the_step(self):
        result = self.sign(self.good, fault="corrupt")
        self.assert_refused(result, "one.dll, signed with " + self.good,
                            "does not verify with osslsigncode against the certificates of its "
                            "PKCS#12 file only")

    def test_a_signer_that_ignores_the_digest_it_is_told_is_caught(self):
        result = self.sign(self.good, fault="sha1")
        self.assert_refused(result, "one.dll, signed with " + self.good,
                            "its digest is SHA1, not SHA256")

    def test_weak_keys_broken_digests_and_ca_certificates_are_refused_with_their_reason(self):
        rsa1024 = self.new_key("rsa1024", "RSA", "rsa_keygen_bits:1024")
        p192 = self.new_key("p192", "EC", "ec_paramgen_curve:prime192v1")
        weak_root = self.certificate("weakroot", ROOT, key=rsa1024)
        below_weak_root = self.certificate("belowweakroot", CODE_SIGNING,
                                           issuer=(weak_root, rsa1024))
        sha1_root = self.certificate("sha1root", ROOT, digest="sha1")
        below_sha1_root = self.certificate("belowsha1root", CODE_SIGNING,
                                           issuer=(sha1_root, self.key))
        # case: the PKCS#12 file, the message's words (each problem, or several in order)
        cases = [("an RSA key of 1024 bits",
                  self.pkcs12("rsa1024", CODE_SIGNING, key=rsa1024)[0],
                  [r"it has an RSA key of 1024 bits, and signing needs at least 2048"]),
                 ("an EC key on P-192", self.pkcs12("p192", CODE_SIGNING, key=p192)[0],
                  [r"it has an EC key of 192 bits \(prime192v1\), and signing needs at least "
                   r"256"]),
                 ("signed with SHA-1", self.pkcs12("sha1", CODE_SIGNING, digest="sha1")[0],
                  [r"it is signed with SHA-1 \(sha1WithRSAEncryption\), a digest with known "
                   r"collisions"]),
                 ("signed with MD5", self.pkcs12("md5", CODE_SIGNING, digest="md5")[0],
                  [r"it is signed with MD5 \(md5WithRSAEncryption\)"]),
                 ("a CA certificate that can also sign code",
                  self.pkcs12("ca", ["basicConstraints=critical,CA:TRUE",
                                     "keyUsage=critical,digitalSignature,keyCertSign",
                                     "extendedKeyUsage=codeSigning"])[0],
                  [r"it is a certificate authority's \(CA:TRUE\), and code is signed with an "
                   r"end entity's certificate"]),
                 ("a root of RSA-1024 in its chain",
                  self.bundle("belowweakroot", below_weak_root, chain=[weak_root]),
                  [r"the certificate of CN = KX test weakroot in its chain has an RSA key of "
                   r"1024 bits"]),
                 ("a root signed with SHA-1 in its chain",
                  self.bundle("belowsha1root", below_sha1_root, chain=[sha1_root]),
                  [r"the certificate of CN = KX test sha1root in its chain is signed with "
                   r"SHA-1"]),
                 ("several problems, each shown",
                  self.pkcs12("several", CODE_SIGNING, -3 * DAY, -DAY, key=rsa1024,
                              digest="sha1")[0],
                  [r"it has expired: valid from [^;]* and it is [0-9: -]+Z; it is signed with "
                   r"SHA-1 \(sha1WithRSAEncryption\), a digest with known collisions; it has "
                   r"an RSA key of 1024 bits"])]
        for name, pkcs12, patterns in cases:
            with self.subTest(name):
                result = self.sign(pkcs12)
                self.assert_refused(result, "cannot sign code", pkcs12)
                for pattern in patterns:
                    self.assertRegex(words(result), pattern)
                self.assertNotIn("sign", [line[0] for line in self.command_lines()])

    def test_keys_strong_enough_sign_and_rsa_below_3072_bits_is_warned_about(self):
        warning = ("it has an RSA key of 2048 bits: the CA/Browser Forum asks for at least "
                   "3072 for code signing")
        # case: the key (the test's own is RSA-2048), whether the warning is given
        cases = [("RSA-2048", None, True),
                 ("RSA-3072", self.new_key("rsa3072", "RSA", "rsa_keygen_bits:3072"), False),
                 ("EC P-256", self.new_key("p256", "EC", "ec_paramgen_curve:P-256"), False)]
        for name, key, warned in cases:
            with self.subTest(name):
                pkcs12, certificate = self.pkcs12("strong-" + name, CODE_SIGNING, key=key)
                result = self.sign(pkcs12)
                self.assert_signed(result, certificate)
                self.assertEqual(warning in words(result), warned, words(result))

    def test_the_certificate_is_judged_by_the_clock_not_by_the_build_time(self):
        # CPack's pass runs the step with SOURCE_DATE_EPOCH, the build time, in its
        # environment: here two days ago, when the expired certificate was still valid and
        # before the other was issued.
        then = self.now - 2 * DAY
        epoch = {"SOURCE_DATE_EPOCH": str(then)}
        expired, _ = self.pkcs12("expiredsince", CODE_SIGNING, -3 * DAY, -DAY)
        issued, certificate = self.pkcs12("issuedsince", CODE_SIGNING, -3600, DAY)
        self.assert_refused(self.sign(expired, build_time=then, environment=epoch),
                            "it has expired")
        self.assert_signed(self.sign(issued, build_time=then, environment=epoch), certificate)

    def test_a_second_pass_signs_nothing_until_an_input_changes(self):
        def signatures():
            self.assertNotIn("Signing the package:", words(result).replace(
                "Signing the package: the certificate in", "").replace(
                "Signing the package: no trust anchor", "").replace(
                "Signing the package: without a timestamp", ""))
            return [line[0] for line in self.command_lines() if line[0] in ("sign", "verify")]

        result = self.sign(self.good)
        self.assert_signed(result, self.good_certificate)
        self.assertEqual(signatures().count("sign"), len(NAMES))
        result = self.sign(self.good, again=True)
        self.assert_signed(result, self.good_certificate)
        self.assertEqual(signatures(), [], "signed or verified again")
        self.assertIn("Signed and verified already", words(result))
        stripped = os.path.join(self.stage, NAMES[0])
        with open(stripped, "rb") as file:
            original = file.read()
        try:
            # A byte of the DOS stub: still an image, but another one.
            with open(stripped, "r+b") as file:
                file.seek(0x50)
                file.write(bytes([original[0x50] ^ 0xFF]))
            result = self.sign(self.good, again=True)
            self.assert_signed(result, self.good_certificate)
            self.assertEqual(signatures().count("sign"), len(NAMES))
        finally:
            with open(stripped, "wb") as file:
                file.write(original)

    def test_the_signatures_verify_against_the_trust_anchor_when_one_is_given(self):
        root_key = self.new_key("rootkey", "RSA", "rsa_keygen_bits:2048")
        root = self.certificate("root", ROOT, key=root_key)
        other_root = self.certificate("otherroot", ROOT, key=root_key)
        leaf = self.certificate("leaf", CODE_SIGNING, issuer=(root, root_key))
        alone = self.bundle("leafalone", leaf)
        with_chain = self.bundle("leafchain", leaf, chain=[root])
        own_chain = ("no trust anchor (KX_SIGN_TRUST_ANCHOR) was given, so the signatures were "
                     "checked against the certificates of %s only, their own chain")
        # case: the PKCS#12 file, the trust anchor, whether it signs, the words of its output
        cases = [("the chain in the PKCS#12 file, no anchor", with_chain, "", True,
                  own_chain % with_chain),
                 ("the anchor given, the chain not in the file", alone, root, True,
                  "against its trust anchor %s (KX_SIGN_TRUST_ANCHOR)" % root),
                 ("neither: osslsigncode's own complaint", alone, "", False,
                  r"does not verify with osslsigncode against the certificates of its PKCS#12 "
                  r"file only: (Error|Verify error): ?unable to get local issuer certificate"),
                 ("another root as the anchor", with_chain, other_root, False,
                  r"does not verify with osslsigncode against its trust anchor %s "
                  r"\(KX_SIGN_TRUST_ANCHOR\): (Error|Verify error):" % re.escape(other_root))]
        for name, pkcs12, anchor, signs, pattern in cases:
            with self.subTest(name):
                result = self.sign(pkcs12, trust_anchor=anchor)
                if signs:
                    self.assert_signed(result, root)
                    self.assertIn(pattern, words(result))
                    self.assertEqual("no trust anchor" in words(result), not anchor)
                else:
                    self.assert_refused(result)
                    self.assertRegex(words(result), pattern)

    def test_the_checksums_get_a_detached_signature_that_openssl_cms_verifies(self):
        root_key = self.new_key("sumsrootkey", "RSA", "rsa_keygen_bits:2048")
        root = self.certificate("sumsroot", ROOT, key=root_key)
        pkcs12 = self.bundle("sumsleaf", self.certificate("sumsleaf", CODE_SIGNING,
                                                          issuer=(root, root_key)), chain=[root])
        checksums = self.write("SHA256SUMS", "%s  KXProvider.dll\n" % ("0" * 64))
        signature = checksums + ".p7s"

        def verify():
            return subprocess.run([OPENSSL, "cms", "-verify", "-binary", "-inform", "DER",
                                   "-in", signature, "-content", checksums, "-CAfile", root,
                                   "-purpose", "any", "-out", os.devnull],
                                  capture_output=True, text=True)

        result = self.sign_checksums(checksums, pkcs12)
        self.assertEqual(result.returncode, 0, words(result))
        verified = verify()
        self.assertEqual(verified.returncode, 0, verified.stderr)
        with open(signature, "rb") as file:
            first = file.read()
        # No signing time, which would give other bytes each second.
        printed = subprocess.run([OPENSSL, "cms", "-cmsout", "-print", "-inform", "DER",
                                  "-in", signature], capture_output=True, text=True)
        self.assertIn("signedAttrs:", printed.stdout)
        self.assertNotIn("signingTime", printed.stdout)
        self.assertEqual(self.sign_checksums(checksums, pkcs12).returncode, 0)
        with open(signature, "rb") as file:
            self.assertEqual(file.read(), first, "signed into other bytes")
        with open(checksums, "a", encoding="ascii") as file:
            file.write("%s  planted.dll\n" % ("1" * 64))
        self.assertNotEqual(verify().returncode, 0, "a changed SHA256SUMS verified")
        wrong = self.write("wrong-password.txt", secrets.token_hex(16) + "\n")
        refused = self.sign_checksums(checksums, pkcs12, password_file=wrong)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("Signing the package's checksums: cannot read the certificates of "
                      + pkcs12, words(refused))
        self.assertFalse(os.path.exists(signature))


@unittest.skipUnless(OPENSSL and OSSLSIGNCODE, "openssl and osslsigncode: scripts/setup.sh")
class SigningSettingsTest(unittest.TestCase):
    """Configuring checks the settings before any build file names them."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kx-sign-settings-")
        cls.password = secrets.token_hex(16)
        cls.password_file = os.path.join(cls.scratch, "password.txt")
        with open(cls.password_file, "w", encoding="ascii") as file:
            file.write(cls.password + "\n")
        cls.pkcs12 = os.path.join(cls.scratch, "signer.p12")
        open(cls.pkcs12, "w").close()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def configure(self, *options):
        build = os.path.join(self.scratch, "build")
        shutil.rmtree(build, ignore_errors=True)
        result = subprocess.run([CMAKE, "-S", SIGNING_TREE, "-B", build,
                                 "-DKX_SOURCE_DIR=" + SOURCE_DIR] + list(options),
                                capture_output=True, text=True)
        return result, build

    def assert_nowhere_in(self, build, secret):
        for folder, _, names in os.walk(build):
            for name in names:
                with self.subTest(file=name), open(os.path.join(folder, name), "rb") as file:
                    self.assertNotIn(secret.encode(), file.read())

    def test_misused_settings_stop_configuring(self):
        secret = secrets.token_hex(16)
        folder = os.path.join(self.scratch, "a-folder")
        os.makedirs(folder, exist_ok=True)
        pkcs12 = "-DKX_SIGN_PKCS12=" + self.pkcs12
        needs_both = "Signing needs both KX_SIGN_PKCS12 and KX_SIGN_PASSWORD_FILE"
        names_no_file = "KX_SIGN_PASSWORD_FILE names no file"
        from_a_file = "KX_SIGN_PASSWORD is no setting: the password comes from a file"
        # case: the options, the message's words, the text that must reach no file of the tree
        cases = [("only the PKCS#12 file", [pkcs12], needs_both, None),
                 ("only the password file", ["-DKX_SIGN_PASSWORD_FILE=" + self.password_file],
                  needs_both, None),
                 ("a password for the password file", [pkcs12, "-DKX_SIGN_PASSWORD_FILE="
                                                       + secret], names_no_file, secret),
                 ("a folder for the password file", [pkcs12, "-DKX_SIGN_PASSWORD_FILE="
                                                     + folder], names_no_file, folder),
                 ("a password given as a setting", [pkcs12, "-DKX_SIGN_PASSWORD_FILE="
                                                    + self.password_file,
                                                    "-DKX_SIGN_PASSWORD=" + secret],
                  from_a_file, secret),
                 ("a trust anchor that names no file",
                  [pkcs12, "-DKX_SIGN_PASSWORD_FILE=" + self.password_file,
                   "-DKX_SIGN_TRUST_ANCHOR=" + folder],
                  "KX_SIGN_TRUST_ANCHOR (%s) names no file" % folder, None)]
        for name, options, text, hidden in cases:
            with self.subTest(name):
                result, build = self.configure(*options)
                output = words(result)
                self.assertNotEqual(result.returncode, 0, output)
                self.assertIn(text, output)
                self.assertFalse(os.path.exists(os.path.join(build, "Makefile")))
                if hidden:
                    self.assertNotIn(hidden, output)
                    self.assert_nowhere_in(build, hidden)

    def test_the_build_files_name_no_setting(self):
        stage = os.path.join(self.scratch, "stage")
        result, build = self.configure("-DKX_SIGN_PKCS12=" + self.pkcs12,
                                       "-DKX_SIGN_PASSWORD_FILE=" + self.password_file,
                                       "-DKX_TEST_STAGE=" + stage, "-DKX_TEST_FILES=one.dll")
        self.assertEqual(result.returncode, 0, words(result))
        rules = []
        for folder, _, names in os.walk(os.path.join(build, "CMakeFiles")):
            for name in names:
                with open(os.path.join(folder, name), "rb") as file:
                    if b"KxSign.cmake" in file.read():
                        rules.append(name)
                        file.seek(0)
                        self.assertNotIn(self.password_file.encode(), file.read())
        self.assertIn("build.make", rules)
        self.assert_nowhere_in(build, self.password)


if __name__ == "__main__":
    unittest.main(verbosity=2)
