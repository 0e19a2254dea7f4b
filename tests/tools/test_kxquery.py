#!/usr/bin/env python3
"""Runs the real kxquery.exe (under Wine when cross-built) on crafted records and checks what it
prints."""

import json
import os
import re
import resource
import signal
import unittest

import build_identity
import kxfwscan_control
from record_bytes import Record
from windows_program import ScratchFolderTest, bin_dir, folder_arg, kxquery as run, windows_path

LOG_LINE = re.compile(r"^SystemInfoFetch\.cpp\[\d+\] -> (.*)$")


def record(manufacturer=b"Contoso", fw_version=(1, 2, 3, 4), capabilities=7, entries=()):
    built = Record(firmwareVersion=fw_version, systemManufacturer=manufacturer,
                   capabilities=capabilities)
    for index, (code, flags) in enumerate(entries):
        built.set_entry(index, code=code, flags=flags)
    return bytes(built)


def file_size_limit(size):
    """For preexec_fn: files grow to at most size bytes, and a write beyond fails with EFBIG
    instead of killing the process. The wine server, started before, is not limited."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


class KxQueryTest(ScratchFolderTest):
    def log_messages(self, stderr):
        return [m.group(1) for m in map(LOG_LINE.match, stderr.decode("latin-1").splitlines()) if m]

    def test_plain_output_is_key_equals_value_in_order(self):
        path = self.write_record("a.record", record(entries=[(b"LOCL", 9)]))
        result = run("--record", windows_path(path), "KX_System.FWVersion",
                     "KX_System.Capabilities", "KX_System.Firmware.LOCL.Flags")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"KX_System.FWVersion=1.2.3.4\n"
                                        b"KX_System.Capabilities=7\n"
                                        b"KX_System.Firmware.LOCL.Flags=9\n")
        self.assertEqual(result.stderr, b"")

    def test_unanswered_key_is_named_on_stderr_and_exits_1(self):
        result = run("KX_System.FWVersion", "KX_System.Missing")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"KX_System.FWVersion=12.0.1045.3\n")
        self.assertIn(b'"KX_System.Missing"', result.stderr)

    def test_all_asks_every_fixed_then_component_key(self):
        result = run("--all")
        self.assertEqual(result.returncode, 0, result.stderr)
        keys = [line.split(b"=", 1)[0].decode() for line in result.stdout.splitlines()]
        self.assertEqual(len(keys), 12 + 3 * 6)
        self.assertEqual(keys[0], "KX_System.Capabilities")
        self.assertEqual(keys[11], "KX_System.PlatformAttributes")
        self.assertEqual(keys[12], "KX_System.Firmware.MDMV.Flags")
        self.assertEqual(keys[-1], "KX_System.Firmware.LOCL.ExpectedUpvVer")

    def test_all_reports_components_missing_from_the_record(self):
        path = self.write_record("only-local.record", record(entries=[(b"LOCL", 1)]))
        result = run("--all", "--record", windows_path(path))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"KX_System.Firmware.LOCL.Flags=1\n", result.stdout)
        self.assertIn(b'"KX_System.Firmware.MDMV.Flags"', result.stderr)

    def test_non_utf8_manufacturer_raw_in_plain_and_valid_json(self):
        path = self.write_record("latin.record", record(manufacturer=b"Caf\xe9 \xff\xfe"))
        plain = run("--record", windows_path(path), "KX_System.SystemManufacturer")
        self.assertEqual(plain.stdout, b"KX_System.SystemManufacturer=Caf\xe9 \xff\xfe\n")

        result = run("--json", "--record", windows_path(path), "KX_System.SystemManufacturer",
                     "KX_System.FWSize", "nothing")
        self.assertEqual(result.returncode, 1)
        document = json.loads(result.stdout.decode("utf-8"))
        self.assertEqual(document, {"KX_System.SystemManufacturer": "Caf\ufffd \ufffd\ufffd",
                                    "KX_System.FWSize": "0", "nothing": None})

    def test_failure_roads_print_the_providers_log_line(self):
        missing = os.path.join(self.folder, "nowhere")
        cases = [
            (["--bin-path", folder_arg(missing)], {},
             "KX Discovery library load failed. Cause: LoadLibrary(" + folder_arg(missing) +
             "KXFwScan.dll) Failed. errorCode: 126"),
            (["--bin-path", folder_arg(os.path.join(bin_dir(), "fixtures", "no-entry"))], {},
             "KX Discovery library load failed. Cause: missing GetUpdKxInfo symbol"),
            ([], {kxfwscan_control.RESULT: "-1"},
             "Failed getting values from GetUpdKxInfo. Error code : 4294967295"),
            ([], {kxfwscan_control.RECORD: windows_path(os.path.join(self.folder, "gone.record"))},
             "Failed getting values from GetUpdKxInfo. Error code : %d"
             % kxfwscan_control.CODES["KXFWSCAN_RECORD_FILE_UNREADABLE"]),
        ]
        for args, env, message in cases:
            with self.subTest(message=message):
                result = run(*args, "KX_System.FWVersion", env=env)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(self.log_messages(result.stderr), [message])

    def test_capture_then_replay_gives_the_same_bytes_and_values(self):
        crafted = record(manufacturer=b"Replayed Inc", fw_version=(9, 8, 7, 6),
                         entries=[(b"MDMV", 3), (b"WCO$", 4)])
        source = self.write_record("source.record", crafted)
        captured = os.path.join(self.folder, "captured.record")
        result = run("--capture", windows_path(captured),
                     env={kxfwscan_control.RECORD: windows_path(source)})
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(captured, "rb") as file:
            self.assertEqual(file.read(), crafted)

        original = run("--all", "--record", windows_path(source))
        replayed = run("--all", "--record", windows_path(captured))
        self.assertEqual(replayed.stdout, original.stdout)
        self.assertIn(b"KX_System.SystemManufacturer=Replayed Inc\n", replayed.stdout)

    def test_failed_capture_writes_nothing_and_keeps_an_existing_file(self):
        target = self.write_record("existing.record", b"previous contents")
        cases = [({kxfwscan_control.RESULT: "5"}, []),
                 ({}, ["--bin-path", folder_arg(os.path.join(self.folder, "nowhere"))])]
        for env, args in cases:
            with self.subTest(env=env, args=args):
                result = run("--capture", windows_path(target), *args, env=env)
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"capture failed", result.stderr)
                with open(target, "rb") as file:
                    self.assertEqual(file.read(), b"previous contents")
                self.assertEqual(sorted(os.listdir(self.folder)), ["existing.record"])

    def test_capture_whose_write_fails_keeps_the_existing_file_and_leaves_no_temporary(self):
        # The limit lets the old file stand but stops the new record a third of the way in. The
        # wine server must be running before, so that it is not started under the limit.
        self.assertEqual(run("--version").returncode, 0)
        previous = bytes(range(256)) * 2
        target = self.write_record("existing.record", previous)
        source = self.write_record("source.record", record(manufacturer=b"Never Written"))
        result = run("--capture", windows_path(target),
                     env={kxfwscan_control.RECORD: windows_path(source)},
                     preexec_fn=file_size_limit(150))
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"capture failed", result.stderr)
        with open(target, "rb") as file:
            self.assertEqual(file.read(), previous)
        self.assertEqual(sorted(os.listdir(self.folder)), ["existing.record", "source.record"])

    def test_json_keys_with_quote_backslash_and_control_characters_stay_intact(self):
        keys = ['with "quotes"', "back\\slash\\", "control\x01char", "tab\tand\x1funit",
                'KX_System.Firmware"\\.LOCL.Flags']
        result = run("--json", *keys)
        self.assertEqual(result.returncode, 1, result.stderr)
        document = json.loads(result.stdout.decode("utf-8"))
        self.assertEqual(list(document), keys)
        self.assertEqual(set(document.values()), {None})

    def test_usage_errors_exit_2_with_a_message_naming_the_problem(self):
        unreadable = windows_path(os.path.join(self.folder, "absent.record"))
        not_a_dll = self.write_record("fake.dll", b"not a library")
        cases = [
            (["--bogus"], b"--bogus"),
            (["--bin-path"], b"--bin-path"),
            (["--record", unreadable, "KX_System.FWSize"], b"absent.record"),
            (["--provider", windows_path(not_a_dll), "KX_System.FWSize"], b"fake.dll"),
            ([], b"no keys"),
            (["--capture", unreadable, "KX_System.FWSize"], b"--capture"),
        ]
        for args, named in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(named, result.stderr)
                self.assertEqual(result.stdout, b"")

    def test_a_provider_of_the_other_cxx_abi_is_refused_before_it_is_loaded(self):
        # The fixture imports the other interface's C++ runtime. Loaded, it would fail for want
        # of TN_GetValue, or of that runtime: the one line here comes from its imports alone.
        fixture = windows_path(os.path.join(bin_dir(), "fixtures", "other-abi", "KXProvider.dll"))
        for args in (["KX_System.FWVersion"], ["--all", "--json"]):
            with self.subTest(args=args):
                result = run("--provider", fixture, *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode().splitlines(), [
                    "kxquery: " + build_identity.other_abi_refusal(
                        fixture, os.environ["KX_VERSION"])])

    def test_help_and_version(self):
        help_result = run("--help")
        self.assertEqual(help_result.returncode, 0)
        self.assertIn(b"KX_System.Firmware", help_result.stdout)
        version = run("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout, rb"^kxquery \d+\.\d+\.\d+")


if __name__ == "__main__":
    unittest.main(verbosity=2)
