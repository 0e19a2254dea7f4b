#!/usr/bin/env python3
"""A tree built against a host's own services library, as docs/integrating.md's command makes
it: a services library that is not there stops configuring with its name; one that is there gives a
Release tree whose package holds the provider for the host, importing the host's library, and a
kxquery folder that works, its own provider built against the stand-in beside it.

The tree is configured and built here, from the source folder, into a folder of its own; the
host's library is the fixture HostFramework.dll of the tree under test."""

import os
import re
import subprocess
import unittest
import zipfile

from pe_image import PeImage
from readme_sample import sample_block
from windows_program import ScratchFolderTest, run, windows_path

CMAKE = os.environ["KX_CMAKE"]
CPACK = os.environ["KX_CPACK"]
SOURCE = os.environ["KX_SOURCE_DIR"]
TOOLCHAIN = os.environ["KX_TOOLCHAIN_FILE"]
HOST_LIBRARY = os.environ["KX_HOST_FRAMEWORK_LIBRARY"]
PACKAGE = os.path.basename(os.environ["KX_PACKAGE"])
JOBS = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or "4"


def configure(tree, services):
    """The configure line of docs/integrating.md, with no build type. The package step builds
    nothing but what the test built before it: without that, CPack would build every target of
    the tree, tests and all, one at a time."""
    return subprocess.run([CMAKE, "-S", SOURCE, "-B", tree, "-DCMAKE_TOOLCHAIN_FILE=" + TOOLCHAIN,
                           "-DKX_HOST_SERVICES_TARGET=" + services,
                           "-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON"],
                          capture_output=True, text=True)


class HostServicesTreeTest(ScratchFolderTest):
    def test_a_services_library_that_is_not_there_stops_configuring_with_its_name(self):
        missing = os.path.join(self.folder, "nowhere", "libHostServices.dll.a")
        for services in (missing, "HostServices", self.folder):
            with self.subTest(services=services):
                result = configure(os.path.join(self.folder, "tree"), services)
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertIn("KX_HOST_SERVICES_TARGET is '%s', which is neither a target of "
                              "this build nor an existing file" % services,
                              " ".join(result.stderr.split()))

    def test_the_package_holds_the_hosts_provider_and_a_kxquery_that_works(self):
        tree = os.path.join(self.folder, "tree")
        configured = configure(tree, HOST_LIBRARY)
        self.assertEqual(configured.returncode, 0, configured.stderr)
        with open(os.path.join(tree, "CMakeCache.txt")) as cache:
            build_type = re.search(r"(?m)^CMAKE_BUILD_TYPE:\w+=(.*)$", cache.read())
        self.assertEqual(build_type and build_type.group(1), "Release")
        built = subprocess.run([CMAKE, "--build", tree, "-j", JOBS, "--target",
                                "kx_package_inputs"], capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stdout[-3000:])
        packed = subprocess.run([CPACK, "-G", "ZIP"], cwd=tree, capture_output=True, text=True)
        self.assertEqual(packed.returncode, 0, packed.stdout + packed.stderr)

        root = os.path.join(self.folder, "unpacked")
        with zipfile.ZipFile(os.path.join(tree, PACKAGE)) as archive:
            archive.extractall(root)
        host_name = re.sub(r"^lib|\.dll\.a$", "", os.path.basename(HOST_LIBRARY)) + ".dll"
        for path, imported, not_imported in (
                ("KXProvider.dll", host_name.lower(), "hostservices.dll"),
                ("kxquery/KXProvider.dll", "hostservices.dll", host_name.lower())):
            with self.subTest(path=path):
                imports = PeImage(os.path.join(root, path)).imports()
                self.assertIn(imported, imports)
                self.assertNotIn(not_imported, imports)

        kxquery = windows_path(os.path.join(root, "kxquery", "kxquery.exe"))
        sample = run(kxquery, "--all", cwd=self.folder)
        self.assertEqual((sample.returncode, sample.stdout, sample.stderr),
                         (0, sample_block().encode(), b""))
        host_provider = windows_path(os.path.join(root, "KXProvider.dll"))
        refused = run(kxquery, "--provider", host_provider, "KX_System.FWVersion", cwd=self.folder)
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn(("kxquery: KXProvider.dll imports %s, which is neither beside it nor on "
                       "the DLL search path" % host_name).encode(), refused.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
