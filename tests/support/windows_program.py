"""Runs the Windows programs the tests check and names files the way those programs see them.

Cross-built, KX_WINE_RUN names the script that runs a program under Wine, where the machine's
own folders are on drive Z:. On Windows itself it is empty: the programs run as they are and
see paths as they are."""

import os
import subprocess
import tempfile
import unittest

WINE_RUN = os.environ.get("KX_WINE_RUN", "")
RUNNER = [WINE_RUN] if WINE_RUN else []
# An environment for run() in which Wine takes the Unix names in UTF-8, its locale's encoding:
# for files named in any language.
UTF8_LOCALE = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def windows_path(path):
    absolute = os.path.abspath(path)
    return "Z:" + absolute.replace("/", "\\") if WINE_RUN else absolute


def folder_arg(path):
    """A folder as --bin-path takes it: with its closing backslash."""
    return windows_path(path) + "\\"


def bin_dir():
    """The build tree's folder of programs and libraries, for the tests that run them there."""
    return os.environ["KX_BIN_DIR"]


def fixture(*names):
    """A file or folder of the build tree's test fixtures, in bin_dir()."""
    return os.path.join(bin_dir(), "fixtures", *names)


def run(program, *args, env=None, preexec_fn=None, cwd=None):
    """The finished program with its output. env adds to this process's environment; a
    variable set to None there is taken out."""
    environment = dict(os.environ)
    environment.update(env or {})
    environment = {name: value for name, value in environment.items() if value is not None}
    return subprocess.run([*RUNNER, program, *args], capture_output=True, env=environment,
                          timeout=120, preexec_fn=preexec_fn, cwd=cwd)


def kxquery(*args, **options):
    """kxquery.exe from the build tree; options as for run()."""
    return run(os.path.join(bin_dir(), "kxquery.exe"), *args, **options)


class ScratchFolderTest(unittest.TestCase):
    """Each test gets an empty folder of its own, self.folder, removed after it."""

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix=type(self).__name__ + "-")
        self.folder = self.scratch.name

    def tearDown(self):
        self.scratch.cleanup()

    def write_record(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as file:
            file.write(data)
        return path
