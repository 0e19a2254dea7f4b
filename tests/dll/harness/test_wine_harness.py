#!/usr/bin/env python3
"""The Wine harness's safety nets: a test program that dies of an unhandled exception ends at
once with a failing status and nothing from Wine's crash debugger in its output; a test that
hangs is stopped at its time limit and reported as a failure; every test that runs Windows
programs carries a time limit and its wine session; and the harness supplies its own limit
only to a test that declared none, keeping a test's own limit and fixtures."""

import json
import os
import subprocess
import tempfile
import time
import unittest

from windows_program import RUNNER, WINE_RUN

CTEST = os.environ["KX_CTEST"]
BUILD_DIR = os.environ["KX_BUILD_DIR"]
HARNESS_TESTS_DIR = os.environ["KX_HARNESS_TESTS_DIR"]
FIXTURE = os.environ["KX_HARNESS_FIXTURE"]
# The harness's limit for a test that declares none: stated here, so that a change to the
# build's number is a change this test sees.
HARNESS_TIME_LIMIT = 300
HANG_TIME_LIMIT = float(os.environ["KX_HANG_TIME_LIMIT"])
# Long enough for Wine to start a program and take it down, far shorter than a debugger that
# prints a backtrace or waits for good.
AT_ONCE = 30


def run_bounded(command, limit):
    """(exit status or None where it ran past limit seconds, stdout, stderr, seconds taken). The
    output goes through files, not pipes: a debugger that a crash starts would hold a pipe open
    after the program is killed."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        try:
            status = process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            status = None
        elapsed = time.monotonic() - start
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read(), elapsed


class WineHarnessTest(unittest.TestCase):
    def test_an_unhandled_exception_ends_the_program_at_once_with_only_its_own_output(self):
        for failure in ("access-violation", "stack-overflow"):
            with self.subTest(failure=failure):
                status, out, err, elapsed = run_bounded([*RUNNER, FIXTURE, failure], AT_ONCE)
                self.assertIsNotNone(status, "still running after %d s: %r" % (AT_ONCE, err))
                self.assertNotEqual(status, 0)
                self.assertEqual(out.decode("latin-1").splitlines(),
                                 ["harness fixture: " + failure])
                # Wine names the exception in one line of its own; its crash debugger would
                # add a register dump and a backtrace.
                lines = err.decode("latin-1").splitlines()
                self.assertLessEqual(len(lines), 1, "%d lines on stderr:\n%s"
                                     % (len(lines), "\n".join(lines[:40])))
                self.assertTrue(all(line.startswith("wine: Unhandled ") for line in lines),
                                lines)

    def test_a_hang_is_stopped_at_its_time_limit_and_reported_as_a_failure(self):
        # That folder's CTest file holds the hanging test alone, and its own Testing folder
        # keeps this run's log apart from the run that started it.
        status, out, err, elapsed = run_bounded(
            [CTEST, "--test-dir", HARNESS_TESTS_DIR, "-C", "KxHarnessSelfTest",
             "-R", "^wine_harness_hang$"], HANG_TIME_LIMIT + AT_ONCE)
        text = out.decode("latin-1")
        self.assertIsNotNone(status, "ctest still running after %d s" % elapsed)
        self.assertNotEqual(status, 0, text)
        self.assertRegex(text, r"wine_harness_hang \.+\*\*\*Timeout")
        self.assertIn("0% tests passed, 1 tests failed out of 1", text)
        self.assertGreaterEqual(elapsed, HANG_TIME_LIMIT)
        self.assertLess(elapsed, HANG_TIME_LIMIT + AT_ONCE)

    @staticmethod
    def windows_program_tests(folder, *options):
        """{name: {property: value}} of the tests CTest lists from folder that run Windows
        programs. Listed from a folder of its own that takes in the given one: ctest writes a
        log of each run into the folder it runs in, and the run under way has its own there."""
        with tempfile.TemporaryDirectory(prefix="kx-ctest-list-") as scratch:
            with open(os.path.join(scratch, "CTestTestfile.cmake"), "w") as file:
                file.write('subdirs("%s")\n' % folder)
            listing = subprocess.run([CTEST, "--test-dir", scratch, "--show-only=json-v1",
                                      *options], capture_output=True, check=True,
                                     timeout=AT_ONCE)
        tests = {}
        for test in json.loads(listing.stdout)["tests"]:
            properties = {item["name"]: item["value"] for item in test.get("properties", [])}
            if (test.get("command", [""])[0] == WINE_RUN
                    or "wine" in properties.get("FIXTURES_REQUIRED", [])):
                tests[test["name"]] = properties
        return tests

    def test_every_test_that_runs_windows_programs_has_a_time_limit_and_the_session(self):
        tests = self.windows_program_tests(BUILD_DIR)
        for name, properties in tests.items():
            with self.subTest(test=name):
                self.assertIn("wine", properties.get("FIXTURES_REQUIRED", []))
                self.assertGreater(properties.get("TIMEOUT", 0), 0, "no time limit")
        # This test and the GoogleTest programs, which CTest starts through the runner.
        self.assertIn("wine_harness", tests)
        self.assertIn("provider_dll_tests", tests)
        self.assertEqual(tests["wine_harness"]["TIMEOUT"], HARNESS_TIME_LIMIT)

    def test_a_tests_own_limit_and_fixtures_survive_and_the_harness_fills_in_the_rest(self):
        tests = self.windows_program_tests(HARNESS_TESTS_DIR, "-C", "KxHarnessSelfTest")
        own, plain = (tests["wine_harness_planted_" + name] for name in ("own_limit", "plain"))
        self.assertEqual(own["TIMEOUT"], 4321)
        self.assertEqual(sorted(own["FIXTURES_REQUIRED"]), ["kx_harness_planted", "wine"])
        self.assertEqual(plain["TIMEOUT"], HARNESS_TIME_LIMIT)
        self.assertEqual(plain["FIXTURES_REQUIRED"], ["wine"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
