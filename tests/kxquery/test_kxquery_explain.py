#!/usr/bin/env python3
"""Runs the real kxquery.exe --explain and --compare (under Wine when cross-built) on crafted
records."""

import copy
import json
import os
import unittest

import kxfwscan_control
import kxquery_schema
from record_bytes import ENTRY_FIELDS, RECORD_FIELDS, record
from windows_program import (ScratchFolderTest, bin_dir, fixture, folder_arg, kxquery as run,
                             windows_path)


def lead(offset, width, name):
    return f"{offset:>6}  {width:>5}  {name:<24}  "


class ExplainTest(ScratchFolderTest):
    def explain(self, data, *args):
        path = self.write_record("explained.record", data)
        result = run("--explain", "--record", windows_path(path), *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        return result.stdout

    def test_sample_shows_every_field_with_the_values_of_all(self):
        result = run("--explain")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.decode("latin-1").split("\n")
        self.assertEqual(lines[-1], "", "ends with a newline")
        starts = [line[:41] for line in lines]
        fields = [lead(o, w, n) for o, w, n in RECORD_FIELDS]
        for entry in range(3):
            fields += [lead(256 + 48 * entry + o, w, n) for o, w, n in ENTRY_FIELDS]
        self.assertEqual([start for start in starts if start in fields], fields, "offset order")
        self.assertIn('entry 3 at 400, code "...." (00 00 00 00): empty', lines)
        self.assertIn(lead(130, 4, "criticalHotfixDescriptor") + "04 00 01 00" + " " * 38 +
                      "KX_System.CriticalHotfixDescriptor=65540", lines)

        values = run("--all")
        self.assertEqual(values.returncode, 0, values.stderr)
        shown = [line[90:] for line in lines if line[90:].startswith("KX_System.")]
        self.assertEqual(sorted(shown), sorted(values.stdout.decode("latin-1").splitlines()))

    def test_annotations_of_a_crafted_record(self):
        manufacturer = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"
        data = record(manufacturer=manufacturer,
                      entries=[(b"LOCL", 1), (b"LOCL", 2), (b"WCOD", 3), (b"ABCD", 4)],
                      unread=[("reserved134", 6, b"\xee"), ("reserved16", 2, b"\x01")])
        lines = self.explain(data).decode("latin-1").split("\n")
        expected = [
            lead(16, 8, "reserved16") + "00 00 01 00 00 00 00 00" + " " * 26 + "not read",
            lead(134, 122, "reserved134") + "00 00 00 00 00 00 ee 00 00 00 00 00 00 00 00 00"
            "  not read",
            lead(32, 32, "systemManufacturer") +
            "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50  KX_System.SystemManufacturer=" +
            manufacturer.decode(),
            " " * 41 + "51 52 53 54 55 56 57 58 59 5a 30 31 32 33 34 35  "
            "no NUL: the value is the whole field",
            'entry 0 at 256, code "LOCL" (4c 4f 43 4c): selected by the .LOCL. keys',
            lead(260, 4, "flags") + "01 00 00 00" + " " * 38 + "KX_System.Firmware.LOCL.Flags=1",
            'entry 1 at 304, code "LOCL" (4c 4f 43 4c): not selected: entry 0 has the same code',
            lead(308, 4, "flags") + "02 00 00 00" + " " * 38 + "not read",
            'entry 2 at 352, code "WCOD" (57 43 4f 44): not selected: keys ask for WCO$',
            'entry 3 at 400, code "ABCD" (41 42 43 44): unknown code',
        ]
        for line in expected:
            self.assertIn(line, lines)
        self.assertEqual(sum("KX_System.Firmware." in line for line in lines), 6,
                         "only the first LOCL entry gives values")

    def test_a_manufacturer_with_escape_and_newline_bytes_is_shown_escaped(self):
        hostile = b"Evil\x1b[31m\nCo"
        plain_record = record(manufacturer=b"Plain")
        for args in ([], ["--no-color"]):
            with self.subTest(args=args):
                text = self.explain(record(manufacturer=hostile), *args)
                self.assertTrue(all(byte == 0x0a or 0x20 <= byte < 0x7f for byte in text), text)
                lines = text.decode("ascii").split("\n")
                self.assertIn(lead(32, 32, "systemManufacturer") +
                              "45 76 69 6c 1b 5b 33 31 6d 0a 43 6f 00 00 00 00  "
                              "KX_System.SystemManufacturer=Evil\\x1b[31m\\x0aCo", lines)
                self.assertEqual(len(lines), len(self.explain(plain_record, *args).split(b"\n")))

        first = windows_path(self.write_record("plain.record", plain_record))
        second = windows_path(self.write_record("hostile.record", record(manufacturer=hostile)))
        compared = run("--compare", first, second)
        self.assertEqual(compared.returncode, 1, compared.stderr)
        self.assertTrue(all(byte == 0x0a or 0x20 <= byte < 0x7f for byte in compared.stdout))
        self.assertIn(b"  KX_System.SystemManufacturer=Evil\\x1b[31m\\x0aCo\n", compared.stdout)

    def test_unprintable_code_bytes_show_as_dots_and_hex(self):
        lines = self.explain(record(entries=[(b"L\x01\xffL", 1)])).decode("latin-1").split("\n")
        self.assertIn('entry 0 at 256, code "L..L" (4c 01 ff 4c): unknown code', lines)

    def test_json_has_each_field_with_its_bytes_and_the_providers_values(self):
        data = record(manufacturer=b"Caf\xe9", entries=[(b"MDMV", 3), (b"WCO$", 4)],
                      unread=[("reserved134", 66, b"\x42")])
        document = json.loads(self.explain(data, "--json").decode("utf-8"))
        kxquery_schema.check(document, "explain")
        self.assertEqual(list(document), ["fields", "components"])
        fields = document["fields"] + [f for c in document["components"] for f in c["fields"]]
        self.assertEqual(b"".join(bytes.fromhex(f["hex"]) for f in fields), data)
        self.assertEqual([f["offset"] for f in fields],
                         [sum(g["width"] for g in fields[:i]) for i in range(len(fields))])
        self.assertEqual([(f["offset"], f["width"], f["name"]) for f in document["fields"]],
                         RECORD_FIELDS)
        reserved = document["fields"][-1]
        self.assertEqual((reserved["read"], "key" in reserved), (False, False))
        self.assertEqual(reserved["hex"][(200 - 134) * 2:(200 - 134) * 2 + 2], "42")

        path = self.write_record("values.record", data)
        values = run("--all", "--json", "--record", windows_path(path))
        answered = json.loads(values.stdout.decode("utf-8"))
        kxquery_schema.check(answered, "query")
        expected = {k: v for k, v in answered.items() if v is not None}
        self.assertEqual({f["key"]: f["value"] for f in fields if "key" in f}, expected)
        self.assertEqual([(c["index"], c["code"], c["codeHex"], c["status"])
                          for c in document["components"]],
                         [(0, "MDMV", "4d444d56", "selected"), (1, "WCO$", "57434f24", "selected"),
                          (2, "....", "00000000", "empty"), (3, "....", "00000000", "empty")])

    def test_record_from_the_discovery_library_is_the_record_replayed(self):
        data = record(entries=[(b"LOCL", 9)], entry_unread=[(0, "reserved32", 12, b"\x77")])
        path = self.write_record("source.record", data)
        from_library = run("--explain", env={kxfwscan_control.RECORD: windows_path(path)})
        self.assertEqual(from_library.returncode, 0, from_library.stderr)
        self.assertEqual(from_library.stdout, self.explain(data))

    def test_a_record_replays_only_through_the_stand_in_in_both_modes(self):
        # Another working library, of another machine, in the bin path: a replay through it
        # would give that machine's values.
        data = record(manufacturer=b"Recorded Machine", entries=[(b"LOCL", 1)])
        path = windows_path(self.write_record("kx2.record", data))
        key = "KX_System.SystemManufacturer"
        sample = os.path.join(bin_dir(), "sample-kxfwscan")
        other = folder_arg(fixture("other-machine"))
        self.assertEqual(run("--bin-path", other, key).stdout,
                         b"KX_System.SystemManufacturer=Other Machine Inc\n")
        standin = windows_path(os.path.join(sample, "KXFwScan.dll"))
        for bin_path in (other, windows_path(sample), "",
                         folder_arg(os.path.join(self.folder, "nowhere"))):
            with self.subTest(bin_path=bin_path):
                refusal = ("kxquery: --record replays the record only through the stand-in "
                           "discovery library %s, and --bin-path names another, %sKXFwScan.dll, "
                           "which would answer with its own machine's values: leave out "
                           "--bin-path, or leave out --record to ask that library\n"
                           % (standin, bin_path)).encode()
                modes = [[key], ["--explain"]]
                if bin_path == other:
                    modes += [[key, "--json"], ["--explain", "--json"]]
                for mode in modes:
                    result = run(*mode, "--record", path, "--bin-path", bin_path)
                    self.assertEqual((result.returncode, result.stdout), (2, b""), mode)
                    self.assertTrue(result.stderr.endswith(refusal), (mode, result.stderr))

        # The stand-in's own folder, however it is spelt, replays as before, in both modes.
        spellings = [folder_arg(sample), windows_path(sample).replace("\\", "/") + "/",
                     folder_arg(sample).upper(),
                     folder_arg(os.path.join(bin_dir(), "fixtures", os.pardir, "sample-kxfwscan"))]
        for spelling in [None] + spellings:
            with self.subTest(spelling=spelling):
                bin_path = [] if spelling is None else ["--bin-path", spelling]
                query = run(key, "--json", "--record", path, *bin_path)
                explain = run("--explain", "--json", "--record", path, *bin_path)
                self.assertEqual((query.returncode, explain.returncode), (0, 0), query.stderr)
                shown = [f for f in json.loads(explain.stdout)["fields"] if f.get("key") == key]
                self.assertEqual(json.loads(query.stdout), {key: "Recorded Machine"})
                self.assertEqual([f["value"] for f in shown], ["Recorded Machine"])

    def test_colour_never_reaches_a_pipe(self):
        data = record(entries=[(b"LOCL", 1)])
        first = self.write_record("first.record", data)
        second = self.write_record("second.record", record(capabilities=8, entries=[(b"LOCL", 1)]))
        for args in (["--explain", "--record", windows_path(first)],
                     ["--compare", windows_path(first), windows_path(second)]):
            with self.subTest(args=args):
                plain = run(*args)
                self.assertNotIn(b"\x1b", plain.stdout)
                self.assertEqual(run(*args, "--no-color").stdout, plain.stdout)


class CompareTest(ScratchFolderTest):
    def pair(self):
        first = self.write_record("first.record",
                                  record(capabilities=7, entries=[(b"MDMV", 1), (b"LOCL", 2)]))
        second = self.write_record("second.record",
                                   record(capabilities=0x107, entries=[(b"MDMV", 1), (b"LOCL", 6)]))
        return windows_path(first), windows_path(second)

    def test_differing_field_and_entry_each_with_both_sides(self):
        first, second = self.pair()
        result = run("--compare", first, second)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, b"")
        pad = " " * 38
        self.assertEqual(result.stdout.decode("latin-1"),
                         f"--- {first}\n+++ {second}\n" +
                         lead(68, 4, "capabilities") + "- 07 00 00 00" + pad +
                         "KX_System.Capabilities=7\n" +
                         " " * 41 + "+ 07 01 00 00" + pad + "KX_System.Capabilities=263\n" +
                         " " * 46 + "^^" + " " * 44 + "byte 69 differs\n"
                         'entry 1 at 304, code "LOCL" (4c 4f 43 4c): '
                         'selected by the .LOCL. keys\n' +
                         lead(308, 4, "flags") + "- 02 00 00 00" + pad +
                         "KX_System.Firmware.LOCL.Flags=2\n" +
                         " " * 41 + "+ 06 00 00 00" + pad + "KX_System.Firmware.LOCL.Flags=6\n" +
                         " " * 43 + "^^" + " " * 47 + "byte 308 differs\n")

    def test_json_lists_each_difference_with_both_records(self):
        first, second = self.pair()
        result = run("--compare", first, second, "--json")
        self.assertEqual(result.returncode, 1, result.stderr)
        document = json.loads(result.stdout.decode("utf-8"))
        kxquery_schema.check(document, "compare")
        self.assertEqual(document["equal"], False)
        self.assertEqual(document["files"], [first, second])
        self.assertEqual(document["fields"], [
            {"offset": 68, "width": 4, "name": "capabilities", "differingOffsets": [69],
             "records": [
                {"hex": "07000000", "key": "KX_System.Capabilities", "value": "7"},
                {"hex": "07010000", "key": "KX_System.Capabilities", "value": "263"}]}])
        [entry] = document["components"]
        self.assertEqual((entry["index"], entry["offset"]), (1, 304))
        self.assertEqual([r["status"] for r in entry["records"]], ["selected", "selected"])
        self.assertEqual(entry["fields"], [
            {"offset": 308, "width": 4, "name": "flags", "differingOffsets": [308], "records": [
                {"hex": "02000000", "key": "KX_System.Firmware.LOCL.Flags", "value": "2"},
                {"hex": "06000000", "key": "KX_System.Firmware.LOCL.Flags", "value": "6"}]}])

    def test_options_in_any_order_around_the_two_files(self):
        first, second = self.pair()
        orders = [["--compare", "--json", first, second], ["--json", "--compare", first, second],
                  ["--compare", first, "--json", second], ["--compare", first, second, "--json"],
                  [first, "--compare", second, "--no-color", "--json"]]
        results = [run(*args) for args in orders]
        for args, result in zip(orders, results):
            with self.subTest(args=args):
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, results[0].stdout)
        self.assertEqual(json.loads(results[0].stdout)["files"], [first, second])

    def test_a_record_compared_with_itself_prints_nothing(self):
        first, _ = self.pair()
        result = run("--compare", first, first)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        as_json = run("--compare", first, first, "--json")
        self.assertEqual(as_json.returncode, 0)
        document = json.loads(as_json.stdout)
        kxquery_schema.check(document, "compare")
        self.assertEqual((document["equal"], document["fields"], document["components"]),
                         (True, [], []))

    def test_an_entry_that_stops_answering_is_shown_on_both_sides(self):
        first = self.write_record("a.record", record(entries=[(b"MDMV", 1), (b"LOCL", 2)]))
        second = self.write_record("b.record", record(entries=[(b"LOCL", 1), (b"LOCL", 2)]))
        result = run("--compare", windows_path(first), windows_path(second))
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stdout.decode("latin-1").split("\n")
        at = lines.index("entry 1 at 304")
        self.assertEqual(lines[at + 1:at + 3],
                         ['  - code "LOCL" (4c 4f 43 4c): selected by the .LOCL. keys',
                          '  + code "LOCL" (4c 4f 43 4c): not selected: entry 0 has the same code'])
        self.assertEqual(lines[at + 3], lead(308, 4, "flags") + "- 02 00 00 00" + " " * 38 +
                         "KX_System.Firmware.LOCL.Flags=2")
        self.assertEqual(lines[at + 4], " " * 41 + "+ 02 00 00 00")
        self.assertEqual(lines[at + 5][:6], lead(312, 8, "")[:6], "the same bytes: no marks")

    def test_one_changed_reserved_byte_is_marked_and_named_in_a_pipe(self):
        first = self.write_record("a.record", record())
        second = self.write_record("b.record", record(unread=[("reserved134", 66, b"\x5a")]))
        result = run("--compare", windows_path(first), windows_path(second))
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stdout.decode("latin-1").split("\n")
        at = lines.index(" " * 41 + "  00 00 5a 00 00 00 00 00 00 00 00 00 00 00 00 00")
        self.assertEqual(lines[at + 1], " " * 43 + "      ^^" + " " * 41 + "byte 200 differs")
        self.assertEqual(sum("^^" in line for line in lines), 1)


# An entry of each status but empty: selected, shadowed, misspelled, unknown.
EVERY_STATUS = [(b"LOCL", 1), (b"LOCL", 2), (b"WCOD", 3), (b"AB\x01D", 4)]


def every_member_record(capabilities=7, entries=EVERY_STATUS):
    """A record whose JSON holds every member the schema describes: a selected text field
    without NUL (its note) and entries of every status but empty."""
    return record(manufacturer=b"M" * 32, capabilities=capabilities, entries=entries)


def keyed_field(document):
    return next(field for field in document["fields"] if "key" in field)


def unread_field(document):
    return next(field for field in document["fields"] if not field["read"])


def renamed(member, name):
    return lambda part: part.update({name: part.pop(member)})


def reversed_members(part):
    members = list(part.items())
    part.clear()
    part.update(reversed(members))


# What a writer could get wrong, each applied to a real document: (mode, fault, the part of
# the document changed, the change).
WRITER_FAULTS = [
    ("explain", "a member dropped", keyed_field, lambda part: part.pop("read")),
    ("explain", "a member renamed", lambda d: d["components"][0], renamed("codeHex", "codehex")),
    ("explain", "a member added", lambda d: d, lambda part: part.update(extra=[])),
    ("explain", "a key without its value", keyed_field, lambda part: part.pop("value")),
    ("explain", "a note where no key selects the field", unread_field,
     lambda part: part.update(note="why")),
    ("explain", "a key on an unread field", unread_field,
     lambda part: part.update(key="KX_System.Unread", value="1")),
    ("explain", "a status word of its own", lambda d: d["components"][1],
     lambda part: part.update(status="hidden")),
    ("explain", "members out of order", keyed_field, reversed_members),
    ("explain", "hex with separators", keyed_field,
     lambda part: part.update(hex=part["hex"][:2] + " " + part["hex"][2:])),
    ("explain", "a code's hex with text after it", lambda d: d["components"][0],
     lambda part: part.update(codeHex=part["codeHex"] + " trailing")),
    ("explain", "an entry without its note", lambda d: d["components"][0],
     lambda part: part.pop("note")),
    ("compare", "equal, with differences", lambda d: d, lambda part: part.update(equal=True)),
    ("compare", "unequal, with no difference", lambda d: d,
     lambda part: part.update(fields=[], components=[])),
    ("compare", "one side of a field", lambda d: d["fields"][0],
     lambda part: part["records"].pop()),
    ("compare", "a key whose value is null", lambda d: d["fields"][0]["records"][0],
     lambda part: part.update(value=None)),
    ("compare", "a member renamed", lambda d: d["fields"][0],
     renamed("differingOffsets", "offsets")),
    ("compare", "an entry without its note", lambda d: d["components"][0]["records"][1],
     lambda part: part.pop("note")),
    ("compare", "an entry index past the table", lambda d: d["components"][0],
     lambda part: part.update(index=4)),
    ("query", "a value that is no text", lambda d: d,
     lambda part: part.update({"KX_System.Capabilities": 7})),
    ("queryFailure", "a failure without its message", lambda d: d["failure"],
     lambda part: part.pop("message")),
    ("queryFailure", "an empty message", lambda d: d["failure"],
     lambda part: part.update(message=[])),
    ("queryFailure", "a value beside the failure", lambda d: d["values"],
     lambda part: part.update({"KX_System.FWSize": "8192"})),
    ("queryFailure", "a log line that is not the provider's", lambda d: d["failure"],
     lambda part: part.update(logLine="kxquery: " + part["logLine"])),
    ("queryFailure", "no values", lambda d: d, lambda part: part.pop("values")),
]


class JsonSchemaTest(ScratchFolderTest):
    """kxquery.schema.json against the real JSON of each mode."""

    def documents(self):
        """A real document of each mode, holding between them every member the schema names."""
        first = self.write_record("first.record", every_member_record())
        # A changed field with a key, an entry's field without one, an entry's status.
        second = self.write_record("second.record", every_member_record(
            capabilities=8, entries=[(b"LOCL", 1), (b"LOCL", 12), (b"WCOD", 3), (b"MDMV", 4)]))
        runs = {"explain": ["--explain", "--record", windows_path(first)],
                "compare": ["--compare", windows_path(first), windows_path(second)],
                "query": ["--all", "--record", windows_path(first), "KX_System.Missing"],
                "queryFailure": ["KX_System.FWVersion", "--bin-path",
                                 folder_arg(fixture("missing-dependency"))]}
        documents = {}
        for mode, args in runs.items():
            result = run(*args, "--json")
            self.assertIn(result.returncode, (2,) if mode == "queryFailure" else (0, 1),
                          result.stderr)
            documents[mode] = json.loads(result.stdout.decode("utf-8"))
        return documents

    def test_each_modes_json_holds_to_the_schema_with_every_member_shown(self):
        for mode, document in self.documents().items():
            with self.subTest(mode=mode):
                held = kxquery_schema.check(document, mode)
                self.assertEqual(held, kxquery_schema.every_member(mode),
                                 "the record shows every member")

    def test_the_schema_refuses_each_fault_a_writer_could_make(self):
        documents = self.documents()
        for mode, fault, part, change in WRITER_FAULTS:
            with self.subTest(mode=mode, fault=fault):
                document = copy.deepcopy(documents[mode])
                change(part(document))
                with self.assertRaises(AssertionError):
                    kxquery_schema.check(document, mode)

    def test_kxquery_has_the_schema_beside_it(self):
        with open(os.path.join(bin_dir(), "kxquery.schema.json"), "rb") as beside, \
                open(kxquery_schema.SCHEMA_FILE, "rb") as source:
            self.assertEqual(beside.read(), source.read())


class BadInputTest(ScratchFolderTest):
    def test_no_record_exits_2_naming_the_file_and_why_with_nothing_on_stdout(self):
        good = windows_path(self.write_record("good.record", record()))
        short = windows_path(self.write_record("short.record", record()[:447]))
        long = windows_path(self.write_record("long.record", record() + b"\0"))
        missing = windows_path(os.path.join(self.folder, "absent.record"))
        folder = windows_path(self.folder)
        nowhere = folder_arg(os.path.join(self.folder, "nowhere"))
        no_entry = folder_arg(fixture("no-entry"))
        cases = [
            (["--compare", good, short], {}, short + ": 447 bytes, a record has 448"),
            (["--compare", long, good], {}, long + ": 449 bytes, a record has 448"),
            (["--compare", good, missing], {},
             missing + ": cannot open the record: No such file or directory"),
            (["--compare", folder, good], {},
             folder + ": cannot open the record: it is a folder, not a file"),
            (["--explain", "--record", short], {}, short + ": 447 bytes, a record has 448"),
            (["--explain", "--record", missing], {},
             missing + ": cannot open the record: No such file or directory"),
            (["--explain", "--json"], {kxfwscan_control.RESULT: "5"},
             "GetUpdKxInfo failed with error code 5"),
            (["--explain", "--json"], {kxfwscan_control.RECORD: short},
             "GetUpdKxInfo failed with error code 24"),
            (["--explain", "--bin-path", nowhere], {},
             "cannot load the discovery library " + nowhere + "KXFwScan.dll: Module not found. "
             "(error 126); check that the bin path names its folder and ends with a backslash"),
            (["--explain", "--bin-path", no_entry], {}, "KXFwScan.dll exports no GetUpdKxInfo"),
        ]
        for args, env, message in cases:
            with self.subTest(args=args, env=env):
                result = run(*args, env=env)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertIn(message.encode("latin-1"), result.stderr)

    def test_usage_errors(self):
        good = windows_path(self.write_record("good.record", record()))
        cases = [(["--compare", good], b"--compare takes two record files, not 1"),
                 (["--compare", good, good, good], b"--compare takes two record files, not 3"),
                 (["--compare", good, good, "--all"], b"--all"),
                 (["--compare", good, good, "--explain"], b"--explain"),
                 (["--explain", "KX_System.FWSize"], b"--explain"),
                 (["--explain", "--all"], b"--explain"),
                 (["--explain", "--capture", good], b"--capture"),
                 (["--compare", good, good, "--record", good], b"--record")]
        for args, named in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertIn(named, result.stderr)

    def test_help_documents_both_modes_and_their_json(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        for text in (b"--explain", b"--compare", b"--no-color", b" kxquery.schema.json",
                     b"not read", b"Entries stored as WCO$ answer the .WCOD. keys"):
            self.assertIn(text, result.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
