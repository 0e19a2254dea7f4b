#!/usr/bin/env python3
"""Runs the real kxquery.exe (under Wine when cross-built) on crafted records and checks what it
prints."""

import itertools
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import unittest

import build_identity
import hostservices_control
import kxfwscan_control
import kxquery_schema
from record_bytes import record
from windows_program import (RUNNER, UTF8_LOCALE, ScratchFolderTest, bin_dir, fixture,
                             folder_arg, kxquery as run, windows_path)
from windows_program import run as run_program

LOG_LINE = re.compile(r"^SystemInfoFetch\.cpp\[\d+\] -> (.*)$")
# A line of Wine's own debug output, such as "0118:err:module:import_dll Library ... not found".
WINE_DEBUG_LINE = re.compile(r"^(?:[0-9a-f]+:)+(?:err|warn|fixme|trace):\w+:", re.M)


def file_size_limit(size):
    """For preexec_fn: files grow to at most size bytes, and a write beyond fails with EFBIG
    instead of killing the process. The wine server, started before, is not limited."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


class KxQueryTest(ScratchFolderTest):
    def installed_copy(self, name, leave_out=()):
        """kxquery's folder as a user would have it, in a folder of that name: kxquery.exe
        there, and the build tree's files beside it but those left out."""
        installed = os.path.join(self.folder, name)
        os.mkdir(installed)
        for entry in os.listdir(bin_dir()):
            if entry not in leave_out:
                os.symlink(os.path.join(bin_dir(), entry), os.path.join(installed, entry))
        return installed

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
        kxquery_schema.check(document, "query")
        self.assertEqual(document, {"KX_System.SystemManufacturer": "Caf\ufffd \ufffd\ufffd",
                                    "KX_System.FWSize": "0", "nothing": None})

    def test_broken_discovery_chain_is_one_log_line_and_one_diagnosis_exit_2(self):
        missing = os.path.join(self.folder, "nowhere")
        cases = [
            (["--bin-path", folder_arg(missing)], {},
             "KX Discovery library load failed. Cause: LoadLibrary(" + folder_arg(missing) +
             "KXFwScan.dll) Failed. errorCode: 126",
             "the provider cannot load the discovery library (Module not found. (error 126)); "
             "check that the bin path names the folder that holds KXFwScan.dll and ends with a "
             "backslash"),
            (["--bin-path", folder_arg(fixture("no-entry"))], {},
             "KX Discovery library load failed. Cause: missing GetUpdKxInfo symbol",
             "it exports no GetUpdKxInfo; check that the bin path names the folder of the real "
             "one"),
            ([], {kxfwscan_control.RESULT: "-1"},
             "Failed getting values from GetUpdKxInfo. Error code : 4294967295",
             "the discovery library could not fill the record; check the record file"),
            ([], {kxfwscan_control.RECORD: windows_path(os.path.join(self.folder, "gone.record"))},
             "Failed getting values from GetUpdKxInfo. Error code : %d"
             % kxfwscan_control.CODES["KXFWSCAN_RECORD_FILE_UNREADABLE"],
             "the discovery library could not fill the record"),
        ]
        for args, env, message, diagnosis in cases:
            for keys in (["KX_System.FWVersion"], ["--all"], ["KX_System.FWSize", "unknown"]):
                with self.subTest(message=message, keys=keys):
                    result = run(*args, *keys, env=env)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(self.log_messages(result.stderr), [message])
                    lines = result.stderr.decode("latin-1").splitlines()
                    # A record file left in the environment is noted first.
                    noted = kxfwscan_control.RECORD in env
                    self.assertEqual(len(lines), 3 if noted else 2, lines)
                    self.assertTrue(
                        lines[-1].startswith("kxquery: every key failed the same way: "))
                    self.assertIn(diagnosis, lines[-1])

    def test_a_failed_json_query_still_writes_one_document_with_its_reason(self):
        # The support workflow keeps only standard output: kxquery --all --json > values.json.
        empty = os.path.join(self.folder, "empty")
        os.mkdir(empty)
        throwing = {hostservices_control.LOGGER_THROWS: "1"}
        cases = [
            ("an empty folder", ["--all", "--bin-path", folder_arg(empty)], {}, 30,
             "every key failed the same way: the provider cannot load the discovery library"),
            ("a failing discovery library", ["KX_System.FWVersion", "KX_System.FWVersion"],
             {kxfwscan_control.RESULT: "5"}, 1,
             "every key failed the same way: the discovery library could not fill the record"),
            # The logger throws before the line is written: there is none to carry.
            ("a query that throws", ["--bin-path", folder_arg(empty), "KX_System.FWVersion",
                                     "KX_System.FWSize"], throwing, 2,
             "the query failed: logger refused the line: SystemInfoFetch.cpp["),
        ]
        for name, args, env, keys, reason in cases:
            with self.subTest(name):
                result = run("--json", *args, env=env)
                self.assertEqual(result.returncode, 2, result.stderr)
                document = kxquery_schema.failure_document(result.stdout, result.stderr)
                self.assertTrue(document["failure"]["message"][0].startswith(reason), document)
                self.assertEqual(len(document["values"]), keys)
                self.assertEqual(set(document["values"].values()), {None})
                logged = self.log_messages(result.stderr)
                self.assertEqual(document["failure"].get("logLine") is not None, bool(logged))

    def test_no_bin_path_shows_a_missing_setting_every_key_without_value_and_no_log_line(self):
        result = run("--no-bin-path", "KX_System.FWVersion", "KX_System.Firmware.MDMV.Flags")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b'kxquery: no value for key "KX_System.FWVersion"\n'
                                        b'kxquery: no value for key '
                                        b'"KX_System.Firmware.MDMV.Flags"\n')
        as_json = run("--no-bin-path", "--all", "--json")
        self.assertEqual(as_json.returncode, 1, as_json.stderr)
        self.assertEqual(set(json.loads(as_json.stdout).values()), {None})
        self.assertEqual(self.log_messages(as_json.stderr), [])
        source = windows_path(self.write_record("r.record", record()))
        key = ["KX_System.FWVersion"]
        for other in (["--bin-path", folder_arg(self.folder), *key], ["--record", source, *key],
                      ["--explain"], ["--capture", windows_path(os.path.join(self.folder, "c"))]):
            with self.subTest(other=other):
                refused = run("--no-bin-path", *other)
                self.assertEqual((refused.returncode, refused.stdout), (2, b""), refused.stderr)
                self.assertIn(b"--no-bin-path", refused.stderr)
                self.assertIn(other[0].encode(), refused.stderr)

    def test_without_its_stand_in_services_kxquery_says_so_and_still_tells_its_version(self):
        # kxquery installed in a folder of its own, HostServices.dll left out.
        installed = self.installed_copy("kxquery", leave_out=["HostServices.dll"])
        program = os.path.join(installed, "kxquery.exe")
        services = windows_path(os.path.join(installed, "HostServices.dll"))
        message = ("kxquery: cannot load the stand-in host services %s: Module not found. (error "
                   "126); a query needs HostServices.dll beside kxquery.exe: copy the kxquery "
                   "folder whole\n" % services).encode()
        for args in (["KX_System.FWVersion"], ["--all", "--json"]):
            with self.subTest(args=args):
                result = run_program(program, *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr, message)
                if "--json" in args:
                    kxquery_schema.failure_document(result.stdout, result.stderr)
                else:
                    self.assertEqual(result.stdout, b"")
        version = run_program(program, "--version")
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertIn(b"FileVersion", version.stdout)
        explain = run_program(program, "--explain", "--json")
        self.assertEqual(explain.returncode, 0, explain.stderr)

        # A DLL of that name that is not kxquery's stand-in, such as a host's own library.
        os.symlink(fixture("no-entry", "KXFwScan.dll"), os.path.join(installed,
                                                                     "HostServices.dll"))
        foreign = run_program(program, "KX_System.FWVersion")
        self.assertEqual((foreign.returncode, foreign.stdout), (2, b""), foreign.stderr)
        self.assertEqual(foreign.stderr, ("kxquery: %s exports no KxHostServicesControlTable: it "
                                          "is not kxquery's stand-in host services\n"
                                          % services).encode())

    def test_a_version_dll_planted_beside_kxquery_is_never_used(self):
        # A kxquery unpacked into a Downloads folder that holds a VERSION.dll of someone else's:
        # here a DLL without the version functions. Wine takes its own copy first unless told
        # to prefer the one it finds, as Windows would; Windows ignores the variable.
        installed = self.installed_copy("Downloads")
        shutil.copyfile(fixture("no-entry", "KXFwScan.dll"), os.path.join(installed, "VERSION.dll"))
        result = run_program(os.path.join(installed, "kxquery.exe"), "--version",
                             env={"WINEDLLOVERRIDES": "version=n,b"})
        self.assertEqual(result.returncode, 0, result.stderr)
        provider = windows_path(os.path.join(installed, "KXProvider.dll"))
        self.assertIn(("provider %s: FileVersion " % provider).encode(), result.stdout)

    def test_a_missing_provider_is_named_missing_in_both_outputs(self):
        # Not the loader's 126, which mostly means that a dependency is missing.
        installed = self.installed_copy("kxquery", leave_out=["KXProvider.dll"])
        provider = windows_path(os.path.join(installed, "KXProvider.dll"))
        message = "cannot load the provider %s: missing" % provider
        for args in (["KX_System.FWVersion"], ["--all", "--json"]):
            with self.subTest(args=args):
                result = run_program(os.path.join(installed, "kxquery.exe"), *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr, ("kxquery: %s\n" % message).encode())
                if "--json" in args:
                    document = kxquery_schema.failure_document(result.stdout, result.stderr)
                    self.assertEqual(document["failure"]["message"], [message])
                else:
                    self.assertEqual(result.stdout, b"")

    def test_provider_is_checked_and_loaded_as_the_file_it_names(self):
        # A relative name means the file in the current folder, where the checks look, never
        # the provider beside kxquery.exe that LoadLibraryW would search out first.
        shutil.copyfile(fixture("no-entry", "KXFwScan.dll"),
                        os.path.join(self.folder, "KXProvider.dll"))
        here = windows_path(self.folder) + "\\"
        kxquery_exe = windows_path(os.path.join(bin_dir(), "kxquery.exe"))
        cases = [
            (["--provider", "KXProvider.dll", "KX_System.FWVersion"],
             "kxquery: %sKXProvider.dll exports no TN_GetValue: it is no KX provider\n" % here),
            (["--provider", "nowhere.dll", "KX_System.FWVersion"],
             "kxquery: --provider: %snowhere.dll: missing; kxquery --help lists the options\n"
             % here),
            (["--provider", kxquery_exe, "KX_System.FWVersion"],
             "kxquery: cannot load the provider %s: a Windows program, not a DLL; give the path "
             "of KXProvider.dll itself\n" % kxquery_exe),
        ]
        for args, first_line in cases:
            with self.subTest(args=args):
                result = run(*args, cwd=self.folder)
                self.assertEqual((result.returncode, result.stdout), (2, b""), result.stderr)
                self.assertTrue(result.stderr.startswith(first_line.encode()), result.stderr)

    def test_missing_dependency_shows_the_diagnosis_without_the_loaders_own_lines(self):
        folder = folder_arg(fixture("missing-dependency"))
        result = run("--bin-path", folder, "KX_System.FWVersion")
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(self.log_messages(result.stderr),
                         ["KX Discovery library load failed. Cause: LoadLibrary(" + folder +
                          "KXFwScan.dll) Failed. errorCode: 126"])
        self.assertIsNone(WINE_DEBUG_LINE.search(result.stderr.decode("latin-1")), result.stderr)

    def test_record_file_is_checked_first_with_the_words_of_explain(self):
        short = windows_path(self.write_record("short.record", record()[:447]))
        missing = windows_path(os.path.join(self.folder, "absent.record"))
        folder = windows_path(self.folder)
        cases = [(short, short + ": 447 bytes, a record has 448"),
                 (missing, missing + ": cannot open the record: No such file or directory"),
                 (folder, folder + ": cannot open the record: it is a folder, not a file")]
        for path, message in cases:
            with self.subTest(path=path):
                query = run("--record", path, "KX_System.FWVersion")
                explain = run("--explain", "--record", path)
                self.assertEqual((query.returncode, explain.returncode), (2, 2), query.stderr)
                self.assertEqual(query.stderr, ("kxquery: " + message + "\n").encode())
                self.assertEqual(explain.stderr, query.stderr)
                self.assertEqual(query.stdout, b"")
                self.assertEqual(self.log_messages(query.stderr), [])

    def test_a_record_that_another_process_holds_open_is_named_as_held(self):
        # The C library says "Permission denied", which sends a reader after the permissions.
        held = windows_path(self.write_record("held.record", record()))
        good = windows_path(self.write_record("good.record", record()))
        message = ("kxquery: %s: cannot open the record: another process holds it open "
                   "(sharing violation)\n" % held).encode()
        # Closing its standard input lets it go; leaving the block waits for it to end.
        with subprocess.Popen([*RUNNER, os.environ["KX_FILE_HOLDER"], held],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE) as holder:
            try:
                self.assertEqual(holder.stdout.readline().strip(), b"held")
                for args in (["--record", held, "KX_System.FWVersion"],
                             ["--explain", "--record", held], ["--compare", good, held]):
                    with self.subTest(args=args):
                        result = run(*args)
                        self.assertEqual((result.returncode, result.stdout), (2, b""),
                                         result.stderr)
                        self.assertEqual(result.stderr, message)
            finally:
                holder.stdin.close()
        self.assertEqual(run("--compare", good, held).returncode, 0)

    def test_a_query_that_throws_and_a_dll_that_is_no_provider_exit_2(self):
        no_getvalue = windows_path(fixture("no-entry", "KXFwScan.dll"))
        throwing = {hostservices_control.LOGGER_THROWS: "1"}
        nowhere = ["--bin-path", folder_arg(os.path.join(self.folder, "nowhere"))]
        cases = [
            ([*nowhere, "KX_System.FWVersion"], throwing,
             b"kxquery: the query failed: logger refused the line: SystemInfoFetch.cpp["),
            (["--provider", no_getvalue, "KX_System.FWVersion"], {},
             ("kxquery: " + no_getvalue + " exports no TN_GetValue: it is no KX provider\n")
             .encode()),
        ]
        for args, env, message in cases:
            with self.subTest(args=args):
                result = run(*args, env=env)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertTrue(result.stderr.startswith(message), result.stderr)

    def test_json_names_each_unanswered_key_on_stderr(self):
        result = run("--json", "KX_System.FWVersion", "KX_System.FwVersion", "KX_System.Missing")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(json.loads(result.stdout)["KX_System.FwVersion"], None)
        self.assertEqual(result.stderr,
                         b'kxquery: no value for key "KX_System.FwVersion"; did you mean '
                         b'"KX_System.FWVersion"?\n'
                         b'kxquery: no value for key "KX_System.Missing"\n')

    def test_bin_path_without_backslash_or_empty_warns_once_and_runs_as_the_provider_would(self):
        sample = os.path.join(bin_dir(), "sample-kxfwscan")
        no_backslash = run("--bin-path", windows_path(sample), "KX_System.FWVersion")
        self.assertEqual(no_backslash.returncode, 2, no_backslash.stderr)
        lines = no_backslash.stderr.decode("latin-1").splitlines()
        self.assertEqual(lines[0], 'kxquery: warning: the bin path does not end with a backslash: '
                         'the provider loads "' + windows_path(sample) + 'KXFwScan.dll"')
        self.assertEqual(sum("warning" in line for line in lines), 1)
        self.assertIn("LoadLibrary(" + windows_path(sample) + "KXFwScan.dll)", lines[1])

        # Started from the sample library's folder, an empty or a relative bin path still
        # never loads the library that lies there; under Wine 8 the loader refuses a relative
        # path with 87.
        cases = [("", "KXFwScan.dll", 126,
                  "the bin path is empty: the provider loads KXFwScan.dll by the system's safe "
                  "search order, from the program's folder, the system folder or a folder the "
                  "host added, never from the current folder or PATH"),
                 (".\\", ".\\KXFwScan.dll", 87,
                  'the bin path ".\\" is not a full path: the provider never resolves it against '
                  "the current folder, and the load fails; give the folder with its drive, such "
                  "as C:\\Program Files\\KX\\")]
        for bin_path, library, error, warning in cases:
            with self.subTest(bin_path=bin_path):
                result = run("--bin-path", bin_path, "KX_System.FWVersion", cwd=sample)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                lines = result.stderr.decode("latin-1").splitlines()
                self.assertEqual(lines[0], "kxquery: warning: " + warning)
                self.assertEqual(self.log_messages(result.stderr),
                                 ["KX Discovery library load failed. Cause: LoadLibrary(%s) "
                                  "Failed. errorCode: %d" % (library, error)])

    def test_capture_then_replay_gives_the_same_bytes_and_values(self):
        crafted = record(manufacturer=b"Replayed Inc", fw_version=(9, 8, 7, 6),
                         entries=[(b"MDMV", 3), (b"WCO$", 4)])
        source = self.write_record("source.record", crafted)
        captured = os.path.join(self.folder, "captured.record")
        result = run("--capture", windows_path(captured),
                     env={kxfwscan_control.RECORD: windows_path(source)})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"", "nothing for a script reading standard output")
        # The record came from the environment, which kxquery says first.
        self.assertEqual(result.stderr, (
            "kxquery: note: KXFWSCAN_RECORD is set, so a stand-in discovery library answers "
            "with the record in %s, not with its sample\nkxquery: wrote 448 bytes to %s\n"
            % (windows_path(source), windows_path(captured))).encode())
        with open(captured, "rb") as file:
            self.assertEqual(file.read(), crafted)

        original = run("--all", "--record", windows_path(source))
        replayed = run("--all", "--record", windows_path(captured))
        self.assertEqual(replayed.stdout, original.stdout)
        self.assertIn(b"KX_System.SystemManufacturer=Replayed Inc\n", replayed.stdout)

    def test_failed_capture_writes_nothing_and_keeps_an_existing_file(self):
        target = self.write_record("existing.record", b"previous contents")
        nowhere = folder_arg(os.path.join(self.folder, "nowhere"))
        prefix = "kxquery: capture failed, nothing written: "
        cases = [({kxfwscan_control.RESULT: "5"}, [], "GetUpdKxInfo failed with error code 5"),
                 # Unsigned, as the provider's log line gives it.
                 ({kxfwscan_control.RESULT: "-1"}, [],
                  "GetUpdKxInfo failed with error code 4294967295\n"),
                 ({}, ["--bin-path", nowhere],
                  "cannot load the discovery library " + nowhere + "KXFwScan.dll")]
        for env, args, message in cases:
            with self.subTest(env=env, args=args):
                result = run("--capture", windows_path(target), *args, env=env)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn((prefix + message).encode(), result.stderr)
                with open(target, "rb") as file:
                    self.assertEqual(file.read(), b"previous contents")
                self.assertEqual(sorted(os.listdir(self.folder)), ["existing.record"])

    def test_capture_onto_an_existing_record_replaces_it(self):
        target = os.path.join(self.folder, "twice.record")
        for manufacturer in (b"First Capture", b"Second Capture"):
            crafted = record(manufacturer=manufacturer)
            source = self.write_record("source.record", crafted)
            result = run("--capture", windows_path(target),
                         env={kxfwscan_control.RECORD: windows_path(source)})
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(target, "rb") as file:
                self.assertEqual(file.read(), crafted)
        self.assertEqual(sorted(os.listdir(self.folder)), ["source.record", "twice.record"])

    def test_capture_says_plainly_why_a_target_cannot_take_the_record(self):
        folder = os.path.join(self.folder, "dir.record")
        os.mkdir(folder)
        no_folder = windows_path(os.path.join(self.folder, "nofolder", "out.record"))
        prefix = "kxquery: capture failed, nothing written: "
        cases = [
            ([""], prefix + "the file name is empty"),
            ([no_folder], prefix + no_folder + ": the folder " +
             windows_path(os.path.join(self.folder, "nofolder")) + "\\ does not exist"),
            ([windows_path(folder)],
             prefix + windows_path(folder) + " is a folder: name a file in it"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run("--capture", *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(), message + "\n")
                self.assertEqual(sorted(os.listdir(self.folder)), ["dir.record"])
                self.assertEqual(os.listdir(folder), [])

    def test_capture_that_cannot_create_its_temporary_file_names_that_file(self):
        target = os.path.join(self.folder, "blocked.record")
        os.mkdir(target + ".partial")  # where the record would be written first
        result = run("--capture", windows_path(target))
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(result.stderr.decode(), "kxquery: capture failed, nothing written: " +
                         windows_path(target) + ".partial: cannot create the temporary file: "
                         "it is a folder, not a file\n")
        self.assertEqual(sorted(os.listdir(self.folder)), ["blocked.record.partial"])

    def test_capture_refuses_json_and_record_and_writes_nothing(self):
        source = windows_path(self.write_record("source.record", record()))
        written = os.path.join(self.folder, "out.record")
        target = windows_path(written)
        cases = [(["--capture", target, "--json"], b"--json"),
                 (["--json", "--capture", target], b"--json"),
                 (["--record", source, "--capture", target], b"--record"),
                 (["--capture", target, "--record", source], b"--record")]
        for args, named in cases:
            with self.subTest(args=args):
                if os.path.exists(written):
                    os.remove(written)  # left by a case before that failed
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(named, result.stderr)
                self.assertIn(b"--capture", result.stderr)
                self.assertFalse(os.path.exists(written))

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

    def test_files_named_in_any_language(self):
        # The default bin path, kxquery's own folder, reaches the provider as 8-bit text: only
        # a folder that the ANSI code page can spell holds a working installation.
        for name, installable in (("\u8a18\u9332 \u30c6\u30b9\u30c8", False),
                                  ("caf\u00e9 \u00e0 la cr\u00e8me", True)):
            with self.subTest(name=name):
                folder = os.path.join(self.folder, name)
                os.mkdir(folder)
                crafted = record(manufacturer=name.encode("utf-8"), entries=[(b"LOCL", 5)])
                source = windows_path(self.write_record(os.path.join(name, "r.record"), crafted))
                captured = windows_path(os.path.join(folder, "captured \u00e9.record"))
                provider = os.path.join(folder, "KXProvider.dll")
                shutil.copyfile(os.path.join(bin_dir(), "KXProvider.dll"), provider)

                query = run("--record", source, "--provider", windows_path(provider),
                            "KX_System.SystemManufacturer", env=UTF8_LOCALE)
                self.assertEqual(query.returncode, 0, query.stderr)
                self.assertEqual(query.stdout, b"KX_System.SystemManufacturer=" +
                                 name.encode("utf-8") + b"\n")

                capture = run("--capture", captured,
                              env={**UTF8_LOCALE, kxfwscan_control.RECORD: source})
                self.assertEqual(capture.returncode, 0, capture.stderr)
                with open(os.path.join(folder, "captured \u00e9.record"), "rb") as file:
                    self.assertEqual(file.read(), crafted)

                compare = run("--compare", source, captured, env=UTF8_LOCALE)
                self.assertEqual((compare.returncode, compare.stdout, compare.stderr),
                                 (0, b"", b""))
                explain = run("--explain", "--json", "--record", captured, env=UTF8_LOCALE)
                self.assertEqual(explain.returncode, 0, explain.stderr)
                missing = run("--compare", source, windows_path(os.path.join(folder, "none")),
                              env=UTF8_LOCALE)
                self.assertEqual(missing.returncode, 2)
                self.assertIn(name.encode("utf-8") + b"\\none: cannot open the record",
                              missing.stderr)

                if not installable:
                    continue
                # Installed there, kxquery finds the provider and the sample beside it.
                installed = os.path.join(folder, "kxquery")
                os.mkdir(installed)
                for entry in os.listdir(bin_dir()):
                    os.symlink(os.path.join(bin_dir(), entry), os.path.join(installed, entry))
                beside = run_program(os.path.join(installed, "kxquery.exe"),
                                     "KX_System.FWVersion", env=UTF8_LOCALE)
                self.assertEqual((beside.returncode, beside.stdout, beside.stderr),
                                 (0, b"KX_System.FWVersion=12.0.1045.3\n", b""))

    def test_a_bin_path_the_ansi_code_page_cannot_spell_is_refused_before_the_query(self):
        # The provider takes the setting as 8-bit text: under Wine's C.UTF-8 locale the ANSI
        # code page is 1252, in which "caf\u00e9" is spelt and "\u8a18\u9332" is "??".
        name = "\u8a18\u9332bin"
        folder = os.path.join(self.folder, name)
        os.mkdir(folder)
        shutil.copyfile(os.path.join(bin_dir(), "sample-kxfwscan", "KXFwScan.dll"),
                        os.path.join(folder, "KXFwScan.dll"))
        target = windows_path(os.path.join(self.folder, "kx.record"))
        installed = self.installed_copy(os.path.join(name, "kxquery"))
        default = windows_path(os.path.join(installed, "sample-kxfwscan")) + "\\"
        given = folder_arg(folder)
        cases = [
            (None, ["--bin-path", given, "KX_System.FWVersion"], given),
            (None, ["--bin-path", given, "--all", "--json"], given),
            (None, ["--bin-path", given, "--capture", target], given),
            (None, ["--bin-path", given, "--explain"], given),
            (os.path.join(installed, "kxquery.exe"), ["KX_System.FWVersion"], default),
        ]
        for program, args, bin_path in cases:
            with self.subTest(program=program, args=args):
                if program is None:
                    result = run(*args, env=UTF8_LOCALE)
                else:
                    result = run_program(program, *args, env=UTF8_LOCALE)
                self.assertEqual((result.returncode, result.stdout), (2, b""), result.stderr)
                seen = bin_path.replace(name, "??bin")
                self.assertEqual(result.stderr.decode("utf-8"), (
                    "kxquery: the bin path %s has characters that the ANSI code page (1252) "
                    "cannot represent: the provider reads the setting in that code page, and "
                    "would get %s; give a folder whose path that code page can spell\n"
                    % (bin_path, seen)))
                self.assertFalse(os.path.exists(os.path.join(self.folder, "kx.record")))

    def test_a_record_file_left_in_the_environment_is_noted_once_where_it_answers(self):
        # README.txt's check of a package is kxquery --all: with KXFWSCAN_RECORD left set by a
        # test, its values are that record's, not the sample's.
        left = windows_path(self.write_record("left.record", record(entries=[(b"LOCL", 9)])))
        given = windows_path(self.write_record("given.record", record(entries=[(b"LOCL", 4)])))
        target = windows_path(os.path.join(self.folder, "kx.record"))
        note = ("kxquery: note: KXFWSCAN_RECORD is set, so a stand-in discovery library answers "
                "with the record in %s, not with its sample\n" % left).encode()
        key = "KX_System.Firmware.LOCL.Flags"
        cases = [
            ("a query", [key], left, 1, b"=9\n"),
            ("all keys as JSON", ["--all", "--json"], left, 1, b'"%s": "9"' % key.encode()),
            ("a capture", ["--capture", target], left, 1, b""),
            ("an explanation", ["--explain"], left, 1, b"LOCL"),
            ("a query with --record, which sets it", ["--record", given, key], left, 0, b"=4\n"),
            ("an explanation of --record", ["--explain", "--record", given], left, 0, b"LOCL"),
            ("no bin path: no library to answer", ["--no-bin-path", key], left, 0, b""),
            ("set empty, which the stand-in takes for unset", [key], "", 0, b"=0\n"),
        ]
        for name, args, variable, notes, shown in cases:
            with self.subTest(name):
                result = run(*args, env={kxfwscan_control.RECORD: variable})
                self.assertEqual(result.stderr.count(b"KXFWSCAN_RECORD"), notes, result.stderr)
                if notes:
                    self.assertTrue(result.stderr.startswith(note), result.stderr)
                self.assertIn(shown, result.stdout)

    def test_json_keys_with_quote_backslash_and_control_characters_stay_intact(self):
        keys = ['with "quotes"', "back\\slash\\", "control\x01char", "tab\tand\x1funit",
                'KX_System.Firmware"\\.LOCL.Flags']
        result = run("--json", *keys)
        self.assertEqual(result.returncode, 1, result.stderr)
        document = json.loads(result.stdout.decode("utf-8"))
        kxquery_schema.check(document, "query")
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

    def test_each_mode_refuses_the_options_it_does_not_take_and_takes_the_rest(self):
        good = windows_path(self.write_record("good.record", record()))
        written = os.path.join(self.folder, "out.record")
        reported = os.path.join(self.folder, "report.json")
        modes = {"--capture": ["--capture", windows_path(written)], "--explain": ["--explain"],
                 "--compare": ["--compare", good, good],
                 "--report": ["--report", windows_path(reported)],
                 "--no-bin-path": ["--no-bin-path"], "--version": ["--version"]}
        options = {"KEY": ["KX_System.FWSize"], "--all": ["--all"], "--json": ["--json"],
                   "--bin-path": ["--bin-path", folder_arg(self.folder)],
                   "--record": ["--record", good]}
        # The options each mode takes; a query takes them all.
        taken = {"--capture": {"--bin-path"}, "--explain": {"--json", "--bin-path", "--record"},
                 "--compare": {"--json", "--bin-path"}, "--report": {"--bin-path"},
                 "--no-bin-path": {"KEY", "--all", "--json"}, "--version": set()}
        # The report of a query without the setting: the one pair of modes' flags taken together.
        together = {("--report", "--no-bin-path")}
        for mode, option in itertools.product(modes, options):
            if option in taken[mode] or (mode == "--compare" and option == "KEY"):
                continue
            for args in (modes[mode] + options[option], options[option] + modes[mode]):
                with self.subTest(args=args):
                    for left in (written, reported):
                        if os.path.exists(left):
                            os.remove(left)  # left by a case before that failed
                    result = run(*args)
                    self.assertEqual((result.returncode, result.stdout), (2, b""))
                    self.assertEqual(result.stderr.decode(),
                                     "kxquery: %s does not take %s\n" % (mode, option))
                    self.assertFalse(os.path.exists(written) or os.path.exists(reported))
        # Two modes are named as such, --compare's files given or not.
        flags = dict(modes, **{"--compare": ["--compare"]})
        for (mode, other), files in itertools.product(itertools.combinations(modes, 2),
                                                      ([], [good, good])):
            if (mode, other) in together:
                continue
            with self.subTest(modes=(mode, other), files=files):
                result = run(*flags[mode], *flags[other], *files)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertEqual(result.stderr.decode(),
                                 "kxquery: %s cannot be given with %s: one mode at a time\n"
                                 % (mode, other))
        # Taken, even --bin-path by --compare, which has no use for it.
        for mode in modes:
            for option in taken[mode]:
                with self.subTest(mode=mode, option=option):
                    result = run(*modes[mode], *options[option])
                    self.assertNotIn(b"does not take", result.stderr)
                    self.assertNotIn(b"one mode at a time", result.stderr)

    def test_a_provider_of_the_other_cxx_abi_is_refused_before_it_is_loaded(self):
        # The fixture imports the other interface's C++ runtime. Loaded, it would fail for want
        # of TN_GetValue, or of that runtime: the one line here comes from its imports alone.
        other_abi = windows_path(fixture("other-abi", "KXProvider.dll"))
        for args in (["KX_System.FWVersion"], ["--all", "--json"]):
            with self.subTest(args=args):
                result = run("--provider", other_abi, *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                if "--json" in args:
                    kxquery_schema.failure_document(result.stdout, result.stderr)
                else:
                    self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode().splitlines(), [
                    "kxquery: " + build_identity.other_abi_refusal(
                        other_abi, os.environ["KX_VERSION"])])

    def test_usage_errors_of_the_parser_carry_the_prefix(self):
        for args in (["--bogus"], ["--capture"], ["--bin-path"]):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("kxquery: "), lines)
                self.assertTrue(lines[0].endswith("; kxquery --help lists the options"), lines)

    def test_help_and_version(self):
        help_result = run("--help")
        self.assertEqual(help_result.returncode, 0)
        self.assertEqual(help_result.stderr, b"")
        self.assertIn(b"KX_System.Firmware", help_result.stdout)
        self.assertEqual(len(re.findall(rb"-h, *--help", help_result.stdout)), 1)
        self.assertIsNone(re.search(rb" \n", help_result.stdout), "a line ends in a space")
        # --help is answered whatever else is given, before anything is refused.
        self.assertEqual(run("--explain", "--compare", "--help").stdout, help_result.stdout)
        version = run("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout, rb"^kxquery \d+\.\d+\.\d+")


if __name__ == "__main__":
    unittest.main(verbosity=2)
