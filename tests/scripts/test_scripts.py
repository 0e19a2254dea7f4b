#!/usr/bin/env python3
"""scripts/build.sh, test.sh and run-sample.sh as a user runs them: the parallel jobs they give
CMake and CTest come from CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL where those are
set, and run-sample.sh takes the caller's relative paths from the caller's folder.

cmake, ctest, run-clang-tidy-14 and nproc are stand-ins on PATH that write down how they were
called, so that no build runs; a build's stand-in prints what a build prints. run-sample.sh then
runs the real kxquery of build/windows under Wine."""

import os
import subprocess
import unittest

from record_bytes import Record
from windows_program import ScratchFolderTest

SOURCE = os.environ["KX_SOURCE_DIR"]
CORES = "7"  # what the stand-in nproc says
BUILD_NOISE = "[ 50%] Building CXX object"
STAND_IN = """#!/bin/sh
echo "$(basename "$0") $*" >> "$KX_CALLS"
[ "$1" != --build ] || echo "%s"
""" % BUILD_NOISE


class ScriptsTest(ScratchFolderTest):
    def setUp(self):
        super().setUp()
        self.bin = os.path.join(self.folder, "bin")
        os.mkdir(self.bin)
        # The format check's clang-tidy runs over the native tree; its own test is format_check.
        for name in ("cmake", "ctest", "run-clang-tidy-14"):
            self.write_program(name, STAND_IN)
        self.write_program("nproc", "#!/bin/sh\necho %s\n" % CORES)
        self.calls = os.path.join(self.folder, "calls")

    def write_program(self, name, text):
        path = os.path.join(self.bin, name)
        with open(path, "w") as file:
            file.write(text)
        os.chmod(path, 0o755)

    def run_script(self, script, *args, env=None, cwd=None):
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("CMAKE_BUILD_PARALLEL_LEVEL", "CTEST_PARALLEL_LEVEL")}
        environment.update(env or {})
        environment.update({"PATH": self.bin + os.pathsep + os.environ["PATH"],
                            "KX_CALLS": self.calls})
        if os.path.exists(self.calls):
            os.remove(self.calls)
        result = subprocess.run(["bash", os.path.join(SOURCE, "scripts", script), *args],
                                capture_output=True, env=environment, cwd=cwd or self.folder,
                                timeout=600)
        calls = []
        if os.path.exists(self.calls):
            with open(self.calls) as file:
                calls = file.read().splitlines()
        return result, calls

    def test_build_and_test_take_their_jobs_from_the_variables_or_one_a_core(self):
        cases = [("neither set", {}, CORES, CORES),
                 ("both set", {"CMAKE_BUILD_PARALLEL_LEVEL": "3", "CTEST_PARALLEL_LEVEL": "2"},
                  "3", "2"),
                 ("only the build's", {"CMAKE_BUILD_PARALLEL_LEVEL": "5"}, "5", CORES)]
        for name, env, build_jobs, test_jobs in cases:
            with self.subTest(name):
                result, calls = self.run_script("build.sh", "native", env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("cmake --build --preset native -j " + build_jobs, calls)

                result, calls = self.run_script("test.sh", env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                builds = [call for call in calls if call.startswith("cmake --build ")]
                tests = [call for call in calls if call.startswith("ctest ")]
                self.assertTrue(builds and tests, calls)
                for call in builds:
                    self.assertTrue(call.endswith(" -j " + build_jobs), call)
                for call in tests:
                    self.assertTrue(call.endswith(" -j " + test_jobs), call)

    def test_test_builds_each_tree_before_it_tests_it(self):
        result, calls = self.run_script("test.sh")
        self.assertEqual(result.returncode, 0, result.stderr)
        tested = [call.split()[2] for call in calls if call.startswith("ctest --preset ")]
        self.assertIn("fuzz", tested)
        for preset in tested:
            with self.subTest(preset):
                built = "cmake --build --preset %s -j %s" % (preset, CORES)
                self.assertIn(built, calls)
                self.assertLess(calls.index(built),
                                calls.index("ctest --preset %s -j %s" % (preset, CORES)))

    def test_run_sample_reads_a_relative_record_from_the_callers_folder(self):
        caller = os.path.join(self.folder, "caller")
        os.makedirs(os.path.join(caller, "records"))
        with open(os.path.join(caller, "records", "kx.record"), "wb") as file:
            record = Record(firmwareVersion=(9, 8, 7, 6))
            for index, code in enumerate((b"MDMV", b"WCO$", b"LOCL")):
                record.set_entry(index, code=code, flags=index)
            file.write(bytes(record))
        result, calls = self.run_script("run-sample.sh", "--record", "records\\kx.record",
                                        cwd=caller)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"KX_System.FWVersion=9.8.7.6\n", result.stdout)
        self.assertTrue(result.stdout.startswith(b"KX_"), "the values alone, no build output: %s"
                        % result.stdout[:200])
        self.assertIn("cmake --build --preset windows -j " + CORES, calls)


if __name__ == "__main__":
    unittest.main(verbosity=2)
