#!/usr/bin/env python3
"""The integrator's kit: a host and its HostServices.dll, built from the package's include/
alone (build-kit.cmake), load the packaged KXProvider.dll by its full path from a plugin
folder and get the sample's values, in each placement of HostServices.dll that the package
README documents; in the placements it documents as failing, the load fails with 126. Each
placement is tried twice, with the host started from its own folder and from another one, as
the current folder is searched by some of these calls and not by others. A fake KXFwScan.dll
built from the same headers is called as the real one.

The MinGW host imports the C++ runtime itself, so the runtime DLLs lie beside it in every
placement: what moves is HostServices.dll, which the provider alone imports."""

import os
import shutil
import tempfile
import unittest
import zipfile

from windows_program import run, windows_path

KIT_BIN = os.environ["KX_KIT_BIN"]
PACKAGE = os.environ["KX_PACKAGE"]
# Where the tree makes no package (the MSVC-ABI tree), the folder its provider is built into.
RUNTIME = [name for name in os.environ.get("KX_KIT_RUNTIME", "").split("|") if name]
SAMPLE_FOLDER = os.environ["KX_SAMPLE_DISCOVERY_FOLDER"]
SERVICES = "HostServices.dll"

with open(os.environ["KX_SAMPLE_ALL"], encoding="utf-8") as sample_file:
    SAMPLE = sample_file.read()
KEYS = [line.split("=", 1)[0] for line in SAMPLE.splitlines()]

# (the call the host loads the provider with, where HostServices.dll lies, the result with the
# host started from its own folder and with it started from the folder "start"): the loader's
# error, or None for the sample's values. "loaded": elsewhere, loaded by the host before the
# plugin; "start": the folder the second run starts from.
PLACEMENTS = [
    ("LoadLibraryA", "host", None, None),
    ("LoadLibraryA", "loaded", None, None),
    ("LoadLibraryA", "plugins", 126, 126),
    ("LoadLibraryA", "start", 126, None),
    ("LoadLibraryExA", "plugins", None, None),
    ("LoadLibraryExA", "loaded", None, None),
    ("LoadLibraryExA", "host", None, 126),
    ("LoadLibraryExA", "start", 126, None),
    ("AddDllDirectory", "plugins", None, None),
    ("AddDllDirectory", "host", None, None),
    ("AddDllDirectory", "start", 126, 126),
]


class PackageKitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kx-kit-")
        cls.package = os.path.join(cls.scratch, "package")
        with zipfile.ZipFile(PACKAGE) as archive:
            archive.extractall(cls.package)
        cls.discovery = os.path.join(cls.package, "kxquery", SAMPLE_FOLDER)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def lay_out(self, folder, services_in):
        """host\\ with the host (and its runtime), host\\plugins\\ with the provider, and
        HostServices.dll in the folder named; the path of the host and the folders."""
        host = os.path.join(folder, "host")
        places = {"host": host, "plugins": os.path.join(host, "plugins"),
                  "loaded": os.path.join(folder, "preloaded"),
                  "start": os.path.join(folder, "start")}
        for place in places.values():
            os.makedirs(place, exist_ok=True)
        shutil.copy(os.path.join(KIT_BIN, "kx_kit_host.exe"), host)
        for dll in RUNTIME:
            shutil.copy(os.path.join(self.package, dll), host)
        shutil.copy(os.path.join(self.package, "KXProvider.dll"), places["plugins"])
        shutil.copy(os.path.join(KIT_BIN, SERVICES), places[services_in])
        return host, places

    def query(self, way, services_in, keys, discovery=None, started_from="start"):
        """The host's run, started from the folder of places named by started_from."""
        with tempfile.TemporaryDirectory(dir=self.scratch) as folder:
            host, places = self.lay_out(folder, services_in)
            bin_path = windows_path(discovery or self.discovery) + "\\"
            env = {"KX_HOST_SETTING_Directories_BinPath": bin_path,
                   "KX_KIT_PRELOAD": None}
            if services_in == "loaded":
                env["KX_KIT_PRELOAD"] = windows_path(os.path.join(places["loaded"], SERVICES))
            provider = windows_path(os.path.join(places["plugins"], "KXProvider.dll"))
            return run(windows_path(os.path.join(host, "kx_kit_host.exe")), way, provider,
                       *keys, env=env, cwd=places[started_from])

    def test_each_placement_loads_as_the_readme_says(self):
        for way, services_in, from_host, from_elsewhere in PLACEMENTS:
            for started_from, error in (("host", from_host), ("start", from_elsewhere)):
                with self.subTest(way=way, services=services_in, started_from=started_from):
                    result = self.query(way, services_in, KEYS, started_from=started_from)
                    output = result.stdout.decode("utf-8").replace("\r\n", "\n")
                    if error is None:
                        self.assertEqual(output, SAMPLE, result.stderr)
                        self.assertEqual(result.returncode, 0)
                    else:
                        self.assertEqual(output, "load failed: error %d\n" % error)
                        self.assertEqual(result.returncode, 2)

    def test_the_host_services_logger_gets_the_log_line(self):
        with tempfile.TemporaryDirectory(dir=self.scratch) as empty:
            result = self.query("LoadLibraryA", "host", ["KX_System.FWVersion"], discovery=empty)
        self.assertEqual(result.stdout.replace(b"\r\n", b"\n"), b"KX_System.FWVersion: no value\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"SystemInfoFetch.cpp[", result.stderr)
        self.assertIn(b"errorCode: 126", result.stderr)

    def test_a_fake_discovery_library_built_from_the_headers_is_called_as_the_real_one(self):
        # The fake answers 31 for a record handed over as KXDiscovery.h says, 13 otherwise.
        result = self.query("LoadLibraryA", "host", ["KX_System.FWVersion"],
                            discovery=os.path.join(KIT_BIN, "discovery"))
        self.assertEqual(result.stdout.replace(b"\r\n", b"\n"), b"KX_System.FWVersion: no value\n")
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr.decode("utf-8"),
                         r"(?m)^SystemInfoFetch\.cpp\[\d+\] -> Failed getting values from "
                         r"GetUpdKxInfo\. Error code : 31\r?$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
