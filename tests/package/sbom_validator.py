"""CycloneDX's validator of the bills of materials (tools/sbom), which scripts/setup.sh installs
from the npm registry: where it could not, the tests that need it skip, except under CI, where
they fail."""

import os
import shutil
import subprocess
import unittest

FOLDER = os.path.join(os.environ["KX_SOURCE_DIR"], "tools", "sbom")
IN_CI = os.environ.get("CI") == "true"


def validate(test, *paths):
    """The validator's run on the files given; skips or fails the test where it is missing."""
    node = shutil.which("node")
    if not (node and os.path.isdir(os.path.join(FOLDER, "node_modules", "@cyclonedx"))):
        reason = ("CycloneDX's validator is not installed in tools/sbom, which "
                  "scripts/setup.sh fetches from the npm registry (build/setup-npm.log)")
        if IN_CI:
            test.fail(reason)
        raise unittest.SkipTest(reason)
    return subprocess.run([node, os.path.join(FOLDER, "validate-sbom.cjs"), *paths],
                          capture_output=True, text=True)
