#!/usr/bin/env python3
"""Runs the real kxquery.exe --report (under Wine when cross-built) on the sample and on each way
the discovery chain, the provider and the host services break, then reads the reports back with
--record, --explain --record and --compare as support would. Every report is held to the schema."""

import glob
import hashlib
import json
import os
import shutil
import tempfile
import unittest

import kxfwscan_control
import kxquery_schema
from record_bytes import record
from windows_program import (WINE_RUN, ScratchFolderTest, bin_dir, fixture, folder_arg,
                             kxquery as run, windows_path)
from windows_program import run as run_program

# Planted in kxquery's environment: a report names no variable but the stand-in's two.
PLANTED = {"KX_REPORT_PLANTED_SECRET": "planted-value-7f3a"}


def replayed_records():
    """The record files kxquery has left in the folder GetTempPath gives it: under Wine that of
    the build tree's prefix, which takes no TMP from this process."""
    if WINE_RUN:
        folders = os.path.join(os.path.dirname(WINE_RUN), "wineprefix", "drive_c", "users", "*",
                               "Temp")
    else:
        folders = tempfile.gettempdir()
    return set(glob.glob(os.path.join(folders, "kxq*.tmp")))


class ReportTest(ScratchFolderTest):
    def report(self, *args, env=None, program=None, name="report.json", cwd=None):
        """The report written by kxquery --report with args, checked against the schema; kxquery
        must exit 0 and say where it wrote how much, and leave no temporary file."""
        path = os.path.join(self.folder, name)
        arguments = ["--report", windows_path(path), *args]
        environment = dict(PLANTED, **(env or {}))
        result = (run_program(program, *arguments, env=environment, cwd=cwd) if program
                  else run(*arguments, env=environment, cwd=cwd))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"")
        with open(path, "rb") as file:
            data = file.read()
        self.assertIn(("kxquery: wrote the report, %d bytes, to %s\n" %
                       (len(data), windows_path(path))).encode(), result.stderr)
        self.assertFalse(os.path.exists(path + ".partial"))
        for value in PLANTED.values():
            self.assertNotIn(value.encode(), data)
        document = json.loads(data.decode("utf-8"))
        kxquery_schema.check(document, "report")
        return document

    def test_a_report_on_the_sample_holds_what_all_capture_and_explain_give(self):
        document = self.report()
        values = run("--all", "--json")
        self.assertEqual(values.returncode, 0, values.stderr)
        answers = document["answers"]
        self.assertEqual({a["key"]: a["value"] for a in answers["keys"]},
                         json.loads(values.stdout))
        self.assertEqual([a["key"] for a in answers["keys"]], list(json.loads(values.stdout)))
        self.assertEqual((answers["failure"], answers["diagnosis"]), ([], None))

        captured = os.path.join(self.folder, "sample.record")
        self.assertEqual(run("--capture", windows_path(captured)).returncode, 0)
        with open(captured, "rb") as file:
            self.assertEqual(bytes.fromhex(document["record"]["hex"]), file.read())
        explained = run("--explain", "--json")
        self.assertEqual(document["record"]["explain"], json.loads(explained.stdout))
        self.assertEqual(document["record"]["result"], 0)

        provider = os.path.join(bin_dir(), "KXProvider.dll")
        library = os.path.join(bin_dir(), "sample-kxfwscan", "KXFwScan.dll")
        for part, path in ((document["provider"], provider),
                           (document["discovery"]["library"], library)):
            with open(path, "rb") as file:
                self.assertEqual(part["sha256"], hashlib.sha256(file.read()).hexdigest())
            self.assertEqual((part["present"], part["kind"], part["signature"]),
                             (True, "a 32-bit Windows image", False))
        self.assertEqual(document["provider"]["loadedPath"].lower(),
                         windows_path(provider).lower())
        self.assertEqual(document["discovery"]["loadedPath"].lower(),
                         windows_path(library).lower())
        self.assertEqual(document["provider"]["abi"], document["kxquery"]["abi"])
        self.assertIn("FileVersion", document["provider"]["versionResource"])
        self.assertEqual((document["discovery"]["binPathKind"], document["discovery"]["problem"],
                          document["discovery"]["missingImports"]), ("full path", None, []))
        self.assertEqual(document["variables"], {})
        self.assertEqual(document["machine"]["wine"], bool(os.environ.get("KX_WINE_RUN")))
        self.assertEqual(len(document["timing"]["queries"]), len(answers["keys"]))
        self.assertIsNotNone(document["timing"]["discoveryCall"])

    def test_each_failure_road_still_gives_a_whole_report_that_says_what_failed(self):
        nowhere = folder_arg(os.path.join(self.folder, "nowhere"))
        text_folder = os.path.join(self.folder, "text")
        os.mkdir(text_folder)
        with open(os.path.join(text_folder, "KXFwScan.dll"), "w") as file:
            file.write("not a library\n")
        other_abi = windows_path(fixture("other-abi", "KXProvider.dll"))
        # name, arguments, environment, what the report must say (a member path and a part of
        # its text), whether it holds a record
        cases = [
            ("no discovery library", ["--bin-path", nowhere], {},
             [("discovery", "loadError", 126), ("answers", "diagnosis",
                                                "the provider cannot load the discovery library")],
             False),
            ("a missing dependency", ["--bin-path", folder_arg(fixture("missing-dependency"))], {},
             [("discovery", "missingImports",
               ["KXFwScan.dll imports KXGone.dll, which is neither beside it nor on the DLL "
                "search path"])], False),
            ("a 64-bit library", ["--bin-path", folder_arg(fixture("x64"))], {},
             [("discovery", "problem", "is a 64-bit DLL"), ("discovery", "loadError", 193)],
             False),
            ("a text file", ["--bin-path", folder_arg(text_folder)], {},
             [("discovery", "problem", "is not a Windows DLL")], False),
            ("no export", ["--bin-path", folder_arg(fixture("no-entry"))], {},
             [("discovery", "problem", "exports no GetUpdKxInfo"),
              ("discovery", "exportsEntry", False)], False),
            ("an error code", [], {kxfwscan_control.RESULT: "5"},
             [("discovery", "problem", "GetUpdKxInfo failed with error code 5"),
              ("variables", kxfwscan_control.RESULT, "5")], True),
            ("no setting", ["--no-bin-path"], {},
             [("discovery", "binPathSet", False),
              ("answers", "keys", "no Directories/BinPath setting")], False),
            # The one road --version takes too: a query refuses it as a usage error.
            ("no provider", ["--provider", windows_path(os.path.join(self.folder, "none.dll"))],
             {}, [("provider", "present", False),
                  ("answers", "failure", "cannot load the provider ")], True),
            ("a provider of the other ABI", ["--provider", other_abi], {},
             [("provider", "abiRefusal", "is built for the C++ ABI of"),
              ("answers", "failure", "is built for the C++ ABI of")], True),
        ]
        for name, args, env, says, has_record in cases:
            with self.subTest(name):
                document = self.report(*args, env=env)
                for part, member, expected in says:
                    held = document[part][member]
                    if isinstance(expected, str) and not isinstance(held, str):
                        held = json.dumps(held)
                    if isinstance(expected, str):
                        self.assertIn(expected, held)
                    else:
                        self.assertEqual(held, expected)
                self.assertEqual(document["record"] is not None, has_record)
                self.assertEqual({a["value"] for a in document["answers"]["keys"]}, {None})
                self.assertTrue(all(a["failure"] for a in document["answers"]["keys"]))

    def test_a_relative_provider_is_reported_and_loaded_by_its_full_path(self):
        # The loader would look for a relative name in its DLL folders, kxquery's own first,
        # and not in the current folder where the report's facts are read.
        provider = os.path.join(bin_dir(), "KXProvider.dll")
        relative = os.path.relpath(provider, self.folder).replace("/", "\\")
        document = self.report("--provider", relative, cwd=self.folder)
        self.assertEqual(document["provider"]["path"], windows_path(provider))
        self.assertEqual(document["provider"]["loadedPath"].lower(), windows_path(provider).lower())
        self.assertEqual(document["answers"]["failure"], [])

    def test_without_its_host_services_the_report_says_so(self):
        installed = os.path.join(self.folder, "kxquery")
        os.mkdir(installed)
        for entry in os.listdir(bin_dir()):
            if entry != "HostServices.dll":
                os.symlink(os.path.join(bin_dir(), entry), os.path.join(installed, entry))
        document = self.report(program=os.path.join(installed, "kxquery.exe"))
        self.assertIn("cannot load the stand-in host services", document["answers"]["failure"][0])
        self.assertIsNotNone(document["record"], "the discovery library still answers")
        self.assertTrue(all(a["failure"].startswith("not asked")
                            for a in document["answers"]["keys"]))

    def test_reports_replay_explain_and_compare_as_captures_do(self):
        crafted = record(manufacturer=b"Reported Inc", entries=[(b"MDMV", 3), (b"LOCL", 1)])
        source = windows_path(self.write_record("source.record", crafted))
        changed = windows_path(self.write_record("changed.record", record(capabilities=9)))
        report = windows_path(os.path.join(self.folder, "report.json"))
        self.report(env={kxfwscan_control.RECORD: source})
        left_before = replayed_records()
        for mode in (["--all"], ["--all", "--json"], ["--explain"], ["--explain", "--json"]):
            with self.subTest(mode=mode):
                from_report = run(*mode, "--record", report)
                from_capture = run(*mode, "--record", source)
                self.assertEqual((from_report.returncode, from_report.stdout, from_report.stderr),
                                 (from_capture.returncode, from_capture.stdout,
                                  from_capture.stderr))
        self.assertIn(b"Reported Inc", run("--all", "--record", report).stdout)
        for pair in ((report, source), (source, report), (report, report)):
            with self.subTest(pair=pair):
                self.assertEqual(run("--compare", *pair).returncode, 0)
        for json_args in ([], ["--json"]):
            with self.subTest(json=json_args):
                mixed = run("--compare", report, changed, *json_args)
                captures = run("--compare", source, changed, *json_args)
                self.assertEqual(mixed.returncode, 1, mixed.stderr)
                for name, output in ((report, mixed), (source, captures)):
                    for spelling in (name, json.dumps(name)[1:-1]):
                        output.stdout = output.stdout.replace(spelling.encode(), b"FILE")
                self.assertEqual(mixed.stdout, captures.stdout)
        self.assertEqual(replayed_records(), left_before, "the report's record outlived the query")

    def test_a_report_without_a_record_or_a_damaged_one_is_refused_with_a_sentence(self):
        self.report("--bin-path", folder_arg(os.path.join(self.folder, "nowhere")),
                    name="norecord.json")
        self.report(env={kxfwscan_control.RESULT: "5"}, name="failed.json")
        good = self.report(name="good.json")
        paths = {name: os.path.join(self.folder, name)
                 for name in ("norecord.json", "failed.json", "good.json")}
        with open(paths["good.json"], "rb") as file:
            text = file.read()
        cut = self.write_record("cut.json", text[:len(text) // 2])
        hex_damaged = self.write_record("hex.json", text.replace(
            good["record"]["hex"].encode(), good["record"]["hex"][:-2].encode()))
        other = self.write_record("other.json", b'{"fields": []}')
        later = self.write_record("later.json", text.replace(b'"reportVersion": 1',
                                                             b'"reportVersion": 2'))
        good_record = windows_path(self.write_record("good.record", record()))
        cases = [
            (paths["norecord.json"], "the report holds no record: its discovery library never "
                                     "filled one (cannot load the discovery library "),
            (paths["failed.json"], "the report holds no record to replay: GetUpdKxInfo failed "
                                   "with error code 5"),
            (cut, "neither a record of 448 bytes nor valid JSON"),
            (hex_damaged, "the report's record is damaged"),
            (other, "JSON, but no kxquery report"),
            (later, "a kxquery report of version 2, and this kxquery reads version 1"),
        ]
        for path, sentence in cases:
            shown = windows_path(path)
            modes = (["KX_System.FWVersion", "--record", shown], ["--explain", "--record", shown],
                     ["--compare", shown, good_record], ["--compare", good_record, shown])
            for mode in modes:
                with self.subTest(path=os.path.basename(path), mode=mode[0]):
                    result = run(*mode)
                    self.assertEqual((result.returncode, result.stdout), (2, b""), result.stderr)
                    self.assertTrue(result.stderr.startswith(
                        ("kxquery: %s: %s" % (shown, sentence)).encode()), result.stderr)

    def test_a_report_that_cannot_be_written_exits_2_and_leaves_the_old_file(self):
        existing = self.write_record("existing.json", b"previous")
        missing_folder = windows_path(os.path.join(self.folder, "no-such-folder", "r.json"))
        cases = [(missing_folder, "the folder"), (windows_path(self.folder), "is a folder")]
        for target, words in cases:
            with self.subTest(target=target):
                result = run("--report", target)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(b"kxquery: report failed, nothing written: ", result.stderr)
                self.assertIn(words.encode(), result.stderr)
        # A temporary file that cannot be made: a folder in its place.
        os.mkdir(existing + ".partial")
        result = run("--report", windows_path(existing))
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"cannot create the temporary file", result.stderr)
        with open(existing, "rb") as file:
            self.assertEqual(file.read(), b"previous")
        shutil.rmtree(existing + ".partial")


if __name__ == "__main__":
    unittest.main(verbosity=2)
