#!/usr/bin/env python3
"""kxquery --help is kxquery's own text, the same bytes from the MinGW-w64 build and the
Visual Studio build, which link different versions of CLI11: this tree's kxquery.exe against
the other tree's, when that tree has been built (KX_OTHER_KXQUERY)."""

import os
import unittest

from windows_program import kxquery as run
from windows_program import run as run_program

OTHER = os.environ["KX_OTHER_KXQUERY"]


class HelpAcrossBuildsTest(unittest.TestCase):
    def test_help_is_the_same_bytes_in_both_builds(self):
        mine = run("--help")
        self.assertEqual((mine.returncode, mine.stderr), (0, b""))
        if not os.path.exists(OTHER):
            self.skipTest("the other build's kxquery is not built: " + OTHER)
        other = run_program(OTHER, "--help")
        self.assertEqual((other.returncode, other.stderr), (0, b""))
        self.assertEqual(other.stdout.decode("ascii").splitlines(),
                         mine.stdout.decode("ascii").splitlines())
        self.assertEqual(other.stdout, mine.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
