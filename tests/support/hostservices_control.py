"""The stand-in host services' environment variable, read from its control header so that the
tool tests and the C++ code share one copy."""

import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                      "standins", "hostservices", "HostServicesControl.h")


def _read():
    with open(HEADER, encoding="ascii") as file:
        match = re.search(r'^constexpr char kLoggerThrowsVariable\[\] = "([^"]+)";$', file.read(),
                          re.M)
    if match is None:
        raise RuntimeError("no kLoggerThrowsVariable in " + HEADER)
    return match.group(1)


LOGGER_THROWS = _read()
