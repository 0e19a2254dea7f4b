"""What the version resources and kxquery --version must say about the build under test: its C++
binary interface and its compiler, written out here for each compiler CMake can find, so that
the tests do not read them from the build that writes them."""

import os
import re
import subprocess

# CMake's compiler id: the interface's name, and the compiler as the Comments name it.
BUILDS = {
    "GNU": ("MinGW-w64 GCC with libstdc++", r"GCC \d+\.\d+\.\d+"),
    "Clang": ("MSVC with Microsoft's STL",
              r"clang-cl \d+\.\d+\.\d+ \(LLVM, not Visual Studio's cl\)"),
    "MSVC": ("MSVC with Microsoft's STL", r"Visual Studio's cl \d+\.\d+\.\d+(\.\d+)?"),
}
OTHER_ABI = {
    "MinGW-w64 GCC with libstdc++": (
        "MSVC with Microsoft's STL", "msvcp140.dll", "win32-msvc",
        "hosts built with Visual Studio 2015 to 2022"),
    "MSVC with Microsoft's STL": (
        "MinGW-w64 GCC with libstdc++", "libstdc++-6.dll", "win32-mingw",
        "hosts built with MinGW-w64 GCC"),
}


def gcc_release():
    """GCC's release as the compiler named by KX_CXX_COMPILER states it in its plugin header,
    e.g. 12.2.0 where its own macros say 12.0.0; None without the variable or the header."""
    compiler = os.environ.get("KX_CXX_COMPILER")
    if not compiler:
        return None
    plugin = subprocess.run([compiler, "-print-file-name=plugin"], capture_output=True,
                            text=True).stdout.strip()
    try:
        with open(os.path.join(plugin, "include", "plugin-version.h")) as header:
            text = header.read()
    except OSError:
        return None
    parts = [re.search(r"^#define GCCPLUGIN_VERSION_%s +(\d+)" % part, text, re.M)
             for part in ("MAJOR", "MINOR", "PATCHLEVEL")]
    return ".".join(part.group(1) for part in parts) if all(parts) else None


def abi():
    return BUILDS[os.environ["KX_CXX_COMPILER_ID"]][0]


def identity_pattern():
    """A regular expression for the whole of a Comments value of this build."""
    name, compiler = BUILDS[os.environ["KX_CXX_COMPILER_ID"]]
    release = gcc_release() if os.environ["KX_CXX_COMPILER_ID"] == "GNU" else None
    if release:
        compiler = re.escape("GCC " + release)
    return re.escape("C++ ABI: %s; compiler: " % name) + compiler


def other_abi_refusal(path, version):
    """The line kxquery gives for the tree's fixture provider of the other interface."""
    other, library, flavour, hosts = OTHER_ABI[abi()]
    return ("%s is built for the C++ ABI of %s (it imports %s) and this kxquery for that of %s: "
            "use the kxquery of KXProvider-%s-%s.zip, the package for %s, with it, or the "
            "KXProvider.dll beside this kxquery" % (path, other, library, abi(), version, flavour,
                                                    hosts))
