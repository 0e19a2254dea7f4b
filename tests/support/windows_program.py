"""Runs the Windows programs the tests check and names files the way those programs see them.

Cross-built, KX_WINE_RUN names the script that runs a program under Wine, where the machine's
own folders are on drive Z:. On Windows itself it is empty: the programs run as they are and
see paths as they are."""

import fcntl
import os
import select
import struct
import subprocess
import tempfile
import termios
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


def run_on_terminal(program, *args, env=None, columns=200):
    """The program run with a terminal of its own (a pseudo-terminal, columns wide) for its
    standard streams, which Wine makes a console: its exit status and everything the terminal
    got, the console's own cursor sequences and CRLF line ends included."""
    environment = dict(os.environ)
    environment.update(env or {})
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
    process = subprocess.Popen([*RUNNER, program, *args], stdin=slave, stdout=slave,
                               stderr=slave, env=environment, start_new_session=True)
    os.close(slave)
    shown = b""
    try:
        while select.select([master], [], [], 60)[0]:
            data = os.read(master, 65536)
            if not data:
                break
            shown += data
    except OSError:
        pass  # the terminal closes with the program's end
    finally:
        os.close(master)
    return process.wait(timeout=60), shown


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
