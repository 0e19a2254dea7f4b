#!/usr/bin/env python3
"""The folders a binary of this tree names, as every output carries them: the source tree as
/usr/src/kxprovider and the build tree as /usr/src/kxprovider/build, wherever the two lie
(docs/kxquery.md); in the preset trees the build tree lies inside the source tree, and its own
name must win. Read from the __FILE__ of PrefixProbe.cpp, compiled with the options of every
other source once from the source tree and once as a copy in the build tree.

Usage: check_source_folders.py <source folder> <build folder> <probe's copy> <object>..."""

import os
import re
import sys

SOURCE_PREFIX = "/usr/src/kxprovider"
BUILD_PREFIX = SOURCE_PREFIX + "/build"


def probe_files(objects):
    """The paths of PrefixProbe.cpp that the objects hold, in __FILE__ and in the debug
    information."""
    found = set()
    for path in objects:
        with open(path, "rb") as file:
            data = file.read()
        found.update(name.decode("ascii")
                     for name in re.findall(rb"/[!-~]*PrefixProbe\.cpp", data))
    return found


def main(source, build, copy, objects):
    wanted = {SOURCE_PREFIX + "/tests/cmake/PrefixProbe.cpp",
              BUILD_PREFIX + "/" + os.path.relpath(copy, build).replace(os.sep, "/")}
    found = probe_files(objects)
    print("wanted:", sorted(wanted))
    print("found: ", sorted(found))
    return 0 if found == wanted else 1


if __name__ == "__main__":
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))
