"""What the tests that make packages in build trees of their own share: a copy of the source
tree, configuring a tree with the preset of the tree under test (KX_PRESET, with the options
KX_PRESET_OPTIONS that a copy of the source needs), and building only what the package needs
before the package step."""

import os
import re
import shutil
import subprocess

CMAKE = os.environ["KX_CMAKE"]
SOURCE_DIR = os.environ["KX_SOURCE_DIR"]
PACKAGE_NAMES = [os.path.basename(os.environ[name])
                 for name in ("KX_PACKAGE", "KX_SYMBOLS_PACKAGE")]
JOBS = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2")
PRESET = os.environ.get("KX_PRESET", "windows")
# Where the MSVC-ABI tree finds what lies beside the source, which a copy elsewhere has not.
PRESET_OPTIONS = [option for option in os.environ.get("KX_PRESET_OPTIONS", "").split("|")
                  if option]


def copy_source(destination):
    """The source tree as a clone holds it, git's own folder included, without build trees."""
    shutil.copytree(SOURCE_DIR, destination, symlinks=True,
                    ignore=lambda folder, names: ["build"] if folder == SOURCE_DIR else [])


def run(*args, env=None, cwd=None, umask=None, user=None):
    """A CMake run with its output; never raises on failure. umask, when given, is the
    run's own; user, a (uid, gid) pair, the user it runs as (setpriv, from root)."""
    as_user = [] if user is None else ["setpriv", "--reuid=%d" % user[0],
                                       "--regid=%d" % user[1], "--clear-groups", "--"]
    return subprocess.run(as_user + [CMAKE] + list(args), capture_output=True, text=True,
                          cwd=cwd, env=dict(os.environ, **(env or {})),
                          preexec_fn=None if umask is None else lambda: os.umask(umask))


def configure(source, build, *options, env=None, umask=None, user=None, whole=False):
    """The preset's configure, into build. The package step builds nothing else, unless
    whole: then it builds the whole tree first, as in a user's tree."""
    skip = [] if whole else ["-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON"]
    return run("--preset", PRESET, "-S", source, "-B", build, *skip, *PRESET_OPTIONS, *options,
               env=env, cwd=source, umask=umask, user=user)


def build_time(configure_output):
    """The build time that configuring announced."""
    return int(re.search(r"Build time of the binaries and packages: (\d+)",
                         configure_output).group(1))


def build_package(build, env=None, umask=None, user=None):
    """Builds what the package needs, then the package; the first failing run, or the last."""
    result = run("--build", build, "--parallel", JOBS, "--target", "kx_package_inputs", env=env,
                 umask=umask, user=user)
    if result.returncode == 0:
        result = run("--build", build, "--target", "package", env=env, umask=umask, user=user)
    return result
