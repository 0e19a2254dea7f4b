"""The project's version as CMake hands it to the tests (KX_VERSION), and as a Windows version
resource writes it: four numbers, 0 for each one the version leaves out."""

import os

VERSION = os.environ["KX_VERSION"]


def version_quad():
    numbers = [int(part) for part in VERSION.split(".")]
    return tuple(numbers + [0] * (4 - len(numbers)))


def file_version():
    """The four numbers as text, as kxquery --version shows a FileVersion."""
    return ".".join(str(number) for number in version_quad())
