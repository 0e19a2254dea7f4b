#!/usr/bin/env python3
"""Reproducible packages: two copies of the source tree, in folders of different depth, each
configured with the Windows preset and packaged in a fresh build tree of its own, the second
under another time zone, a stricter umask and, when the test runs as root, as another user,
give byte-identical zip files, which carry the build time configuring took from the commit. That
time comes from SOURCE_DATE_EPOCH when it is set, from git otherwise, and without git from
the top-level CMakeLists.txt; a SOURCE_DATE_EPOCH that is not a number stops configuring."""

import calendar
import os
import pwd
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import fresh_tree
from pe_image import PeImage


def words(text):
    """The text with every run of white space one space, as CMake wraps its messages."""
    return " ".join(text.split())


def zip_entry_time(info):
    """An entry's DOS time, read as UTC."""
    return calendar.timegm(info.date_time + (0, 0, 0))


class ReproducibleTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="kx-reproducible-")
        # No SOURCE_DATE_EPOCH from the caller, and no repository found above the scratch
        # folder for a copy that has none.
        self.env = {"SOURCE_DATE_EPOCH": "", "GIT_CEILING_DIRECTORIES": self.scratch}

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def differing_entries(self, first, second):
        with zipfile.ZipFile(first) as one, zipfile.ZipFile(second) as two:
            names = sorted(set(one.namelist()) | set(two.namelist()))
            return [name for name in names
                    if name not in one.namelist() or name not in two.namelist()
                    or one.read(name) != two.read(name)
                    or self.attributes(one.getinfo(name)) != self.attributes(two.getinfo(name))]

    @staticmethod
    def attributes(info):
        """What the zip file keeps beside an entry's bytes: its time, permissions and extras."""
        return info.date_time, info.external_attr, info.extra

    def another_user(self, source):
        """The user, other than the test's, who makes the second tree: nobody, given the source
        copy and the scratch folders above it. None, with the variation skipped, unless the
        test runs as root, who alone can run a build as another user."""
        if os.geteuid() != 0:
            with self.subTest("packaged by another user"):
                self.skipTest("not root, so the second tree is packaged by the same user")
            return None
        nobody = pwd.getpwnam("nobody")
        user = (nobody.pw_uid, nobody.pw_gid)
        folder = source
        while folder != self.scratch:
            folder = os.path.dirname(folder)
            os.chmod(folder, 0o755)
        for directory, folders, files in os.walk(source):
            for name in [directory] + [os.path.join(directory, f) for f in folders + files]:
                os.lchown(name, *user)
        return user

    def test_two_fresh_trees_give_identical_packages(self):
        # Each tree: its source folder, its time zone, its umask and whether another user makes
        # it.
        trees = [(os.path.join(self.scratch, "one", "kxprovider"), "UTC", 0o022, False),
                 (os.path.join(self.scratch, "two", "levels", "deeper", "kx"),
                  "America/New_York", 0o077, True)]
        commit_time = int(subprocess.run(["git", "log", "-1", "--format=%ct"],
                                         cwd=fresh_tree.SOURCE_DIR, capture_output=True,
                                         text=True, check=True).stdout)
        packages = []
        for source, zone, umask, other_user in trees:
            fresh_tree.copy_source(source)
            build = os.path.join(source, "build", "windows")
            env = dict(self.env, TZ=zone)
            user = self.another_user(source) if other_user else None
            if user:
                env["HOME"] = source
            configured = fresh_tree.configure(source, build, env=env, umask=umask, user=user)
            self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
            self.assertEqual(fresh_tree.build_time(configured.stdout), commit_time)
            built = fresh_tree.build_package(build, env=env, umask=umask, user=user)
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
            packages.append([os.path.join(build, name) for name in fresh_tree.PACKAGE_NAMES])
            provider = PeImage(os.path.join(build, "package-stage", "binaries", "stripped",
                                            "KXProvider", "KXProvider.dll"))
            self.assertEqual(provider.time_date_stamp(), commit_time)

        for first, second in zip(*packages):
            with self.subTest(package=os.path.basename(first)):
                with open(first, "rb") as one, open(second, "rb") as two:
                    same = one.read() == two.read()
                self.assertTrue(same, "the entries that differ: %s"
                                % self.differing_entries(first, second))
                with zipfile.ZipFile(first) as archive:
                    for info in archive.infolist():
                        # The zip format keeps times to two seconds.
                        self.assertLessEqual(abs(zip_entry_time(info) - commit_time), 2,
                                             info.filename)

    def test_build_time_comes_from_the_environment_git_or_the_source_files(self):
        with_git = os.path.join(self.scratch, "with-git")
        without_git = os.path.join(self.scratch, "without-git")
        fresh_tree.copy_source(with_git)
        fresh_tree.copy_source(without_git)
        shutil.rmtree(os.path.join(without_git, ".git"))
        file_time = 1600000000
        os.utime(os.path.join(without_git, "CMakeLists.txt"), (file_time, file_time))
        commit_time = int(subprocess.run(["git", "log", "-1", "--format=%ct"], cwd=with_git,
                                         capture_output=True, text=True, check=True).stdout)
        cases = [("the commit's", with_git, "", commit_time),
                 ("SOURCE_DATE_EPOCH's over the commit's", with_git, "1700000000", 1700000000),
                 ("CMakeLists.txt's without git", without_git, "", file_time),
                 ("SOURCE_DATE_EPOCH's without git", without_git, "1234567890", 1234567890)]
        for name, source, epoch, expected in cases:
            with self.subTest(name):
                build = os.path.join(self.scratch, "build-" + str(expected))
                result = fresh_tree.configure(source, build,
                                              env=dict(self.env, SOURCE_DATE_EPOCH=epoch))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(fresh_tree.build_time(result.stdout), expected)

    def test_source_date_epoch_that_is_not_a_number_stops_configuring(self):
        source = os.path.join(self.scratch, "source")
        fresh_tree.copy_source(source)
        for epoch in ["yesterday", "17e8", "-1", "1.5", " 1700000000", "0x10"]:
            with self.subTest(epoch=epoch):
                build = os.path.join(self.scratch, "build")
                shutil.rmtree(build, ignore_errors=True)
                result = fresh_tree.configure(source, build,
                                              env=dict(self.env, SOURCE_DATE_EPOCH=epoch))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(words("SOURCE_DATE_EPOCH is '%s', which is not a number" % epoch),
                              words(result.stderr))
                self.assertFalse(os.path.exists(os.path.join(build, "Makefile")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
