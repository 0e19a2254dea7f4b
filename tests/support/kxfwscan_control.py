"""The stand-in discovery library's variable names and result codes, read from its C control
header so that the tool tests and the C and C++ code share one copy."""

import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                      "standins", "kxfwscan", "KXFwScanControl.h")


def _read():
    with open(HEADER, encoding="ascii") as file:
        text = file.read()
    variables = dict(re.findall(r'^#define (KXFWSCAN_\w+)_VARIABLE "([^"]+)"$', text, re.M))
    codes = {name: int(value) for name, value in re.findall(r"^\s+(KXFWSCAN_\w+) = (\d+),?", text,
                                                            re.M)}
    if not variables or not codes:
        raise RuntimeError("no variables or codes found in " + HEADER)
    return variables, codes


_VARIABLES, CODES = _read()
RECORD = _VARIABLES["KXFWSCAN_RECORD"]
RESULT = _VARIABLES["KXFWSCAN_RESULT"]
LOADS = _VARIABLES["KXFWSCAN_LOADS"]
