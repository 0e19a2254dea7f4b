"""What each package flavour holds beside what every package holds, for the tests that read a
package: the flavour under test comes from the build (KX_PACKAGE_FLAVOUR), the facts from here,
not from the rules that make the package."""

import collections
import os

Flavour = collections.namedtuple(
    "Flavour", "runtime licences symbols_suffix host_runtime readme_host unsigned")

MINGW_RUNTIME = ["libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libwinpthread-1.dll"]

FLAVOURS = {
    # The MinGW package carries its runtime beside the binaries, with its licence notices, and
    # the debug information split off each binary.
    "win32-mingw": Flavour(
        runtime=MINGW_RUNTIME,
        licences=["libstdc++-libgcc", "mingw-w64", "CLI11", "nlohmann-json", "Boost"],
        symbols_suffix=".debug", host_runtime=set(),
        readme_host="This package is for hosts built with MinGW-w64 GCC",
        unsigned="The binaries in this package are unsigned"),
    # The Visual Studio package imports the Visual C++ runtime that is installed for the host,
    # and its symbols are each binary's .pdb file.
    "win32-msvc": Flavour(
        runtime=[], licences=["CLI11", "nlohmann-json", "Boost"], symbols_suffix=".pdb",
        host_runtime={"msvcp140.dll", "vcruntime140.dll", "ucrtbase.dll"},
        readme_host="This package is for hosts built with Visual Studio 2015 to 2022",
        unsigned="This build signs nothing itself"),
}

NAME = os.environ["KX_PACKAGE_FLAVOUR"]
FLAVOUR = FLAVOURS[NAME]
# The MSVC-ABI tree on Linux makes a rehearsal of the Visual Studio package, never a release.
REHEARSAL = os.environ.get("KX_PACKAGE_REHEARSAL") == "ON"
REHEARSAL_NOTICE = "THIS PACKAGE IS A REHEARSAL, NOT A RELEASE."


def file_name(version):
    """The package's file name, without .zip."""
    return "KXProvider-%s-%s%s" % (version, NAME, "-rehearsal" if REHEARSAL else "")


def symbols_file(path):
    """The file of the symbols package that holds a binary's debug information."""
    if FLAVOUR.symbols_suffix == ".pdb":
        return os.path.splitext(path)[0] + ".pdb"
    return path + FLAVOUR.symbols_suffix
