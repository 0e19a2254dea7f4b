#!/usr/bin/env python3
"""The build time of cmake/modules/KxReproducible.cmake, in a throwaway repository whose
commits carry an author's time that differs from the commit's, as a rebased or amended commit
does: configuring takes the commit's time, and a new commit makes the next build configure
again and take its time. The project is a probe of a few lines, configured for Windows with
no compiler, so that each step takes a fraction of a second.

KX_SOURCE_DIR is the project's source folder, KX_CMAKE the cmake to run."""

import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ["KX_SOURCE_DIR"]
CMAKE = os.environ.get("KX_CMAKE", "cmake")
PROBE = """cmake_minimum_required(VERSION 3.25)
project(probe NONE)
list(APPEND CMAKE_MODULE_PATH "%s")
include(KxReproducible)
file(WRITE ${CMAKE_BINARY_DIR}/build-time.txt ${KX_SOURCE_DATE_EPOCH})
""" % os.path.join(SOURCE, "cmake", "modules").replace("\\", "/")
AUTHOR_TIME = 1500000000


class BuildTimeTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="kx-build-time-")
        self.source = os.path.join(self.scratch.name, "source")
        self.build = os.path.join(self.scratch.name, "build")
        os.mkdir(self.source)
        with open(os.path.join(self.source, "CMakeLists.txt"), "w") as file:
            file.write(PROBE)
        # No build time from the caller, no git settings of the machine's user.
        self.env = dict(os.environ, SOURCE_DATE_EPOCH="", GIT_CONFIG_GLOBAL=os.devnull,
                        GIT_CONFIG_NOSYSTEM="1", GIT_CEILING_DIRECTORIES=self.scratch.name)
        self.git("init", "-q")
        self.git("add", "CMakeLists.txt")

    def tearDown(self):
        self.scratch.cleanup()

    def run_checked(self, *command, env=None):
        result = subprocess.run(command, cwd=self.source, env=env or self.env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result

    def git(self, *args, env=None):
        return self.run_checked("git", "-c", "user.name=Probe", "-c", "user.email=probe@example",
                                *args, env=env)

    def commit(self, commit_time):
        self.git("commit", "-q", "--allow-empty", "-m", "at %d" % commit_time,
                 env=dict(self.env, GIT_AUTHOR_DATE="@%d +0000" % AUTHOR_TIME,
                          GIT_COMMITTER_DATE="@%d +0000" % commit_time))

    def build_time(self):
        with open(os.path.join(self.build, "build-time.txt")) as file:
            return int(file.read())

    def test_the_commits_time_not_the_authors_and_again_on_a_new_commit(self):
        self.commit(1600000000)
        self.run_checked(CMAKE, "-S", self.source, "-B", self.build,
                         "-DCMAKE_SYSTEM_NAME=Windows")
        self.assertEqual(self.build_time(), 1600000000)

        self.commit(1700000000)
        self.run_checked(CMAKE, "--build", self.build)
        self.assertEqual(self.build_time(), 1700000000,
                         "building after a new commit configures again and takes its time")


if __name__ == "__main__":
    unittest.main(verbosity=2)
