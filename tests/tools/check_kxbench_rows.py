#!/usr/bin/env python3
"""A short kxbench run works end to end, and each row it prints holds together: the ratio's
quartiles in order, the IQR their difference, one row per key kind and per thread count asked.
No figure is held to a time.

Usage: check_kxbench_rows.py <kxbench.exe> <kxbench options>...; --threads must come last."""

import re
import sys

from windows_program import run

# label, TN_GetValue's median and unit, the baseline's, then the ratio's median, [25% 75%], IQR.
ROW = re.compile(r"^(\S+)\s+\d+(?:\.\d)? (?:us|q/s)\s+\d+(?:\.\d)? (?:us|q/s)\s+"
                 r"(\d+\.\d{3})  \[(\d+\.\d{3}) (\d+\.\d{3})\]  (-?\d+\.\d{3})$")
HEADER = re.compile(r"^(key kind|threads)\s+TN_GetValue\s+baseline\s+ratio\s+\[25%\s+75%\]\s+IQR$")
# Each figure is printed to three decimals: a difference of two is off by up to 0.001.
ROUNDING = 0.0015
# --after-loads: each piece of work with its four median times and two median differences.
AFTER_HEADER = re.compile(r"^work\s+no load\s+mapped\s+unmapped\s+(\d+) loads\s+"
                          r"unmapped-mapped\s+(\d+) loads-none$")
AFTER_ROW = re.compile(r"^(\S.*?)" + r"\s+(\d+\.\d\d)" * 4 + r"\s+(-?\d+\.\d\d)" * 2 + "$")
AFTER_WORKS = ["identifier", "locale check", "40 malloc/free", "string stream", "read 256 KiB"]


def tables(lines):
    """{header label: [(row label, median, lower, upper, iqr)]} in the order printed."""
    found, current = {}, None
    for line in lines:
        header = HEADER.match(line)
        if header:
            current = found.setdefault(header.group(1), [])
            continue
        row = ROW.match(line)
        if row and current is not None:
            current.append((row.group(1), *(float(figure) for figure in row.groups()[1:])))
    return found


def row_failures(label, median, lower, upper, iqr):
    failures = []
    if not lower <= median <= upper:
        failures.append("%s: quartiles out of order: 25%% %.3f, median %.3f, 75%% %.3f"
                        % (label, lower, median, upper))
    if abs(iqr - (upper - lower)) > ROUNDING:
        failures.append("%s: IQR %.3f is not 75%% - 25%% = %.3f" % (label, iqr, upper - lower))
    return failures


def after_loads_failures(lines, many_loads):
    """What is wrong with the --after-loads table: its header, its rows, their order."""
    headers = [index for index, line in enumerate(lines) if AFTER_HEADER.match(line)]
    if len(headers) != 1:
        return ["%d headers of the --after-loads table, not one" % len(headers)]
    loads = AFTER_HEADER.match(lines[headers[0]]).groups()
    failures = [] if loads == (many_loads, many_loads) else [
        "--after-loads header names %s loads, not %s" % (loads, many_loads)]
    first = headers[0] + 1
    rows = [AFTER_ROW.match(line) for line in lines[first:first + len(AFTER_WORKS)]]
    if None in rows or [row.group(1) for row in rows] != AFTER_WORKS:
        failures.append("--after-loads rows are not %s:\n%s"
                        % (AFTER_WORKS, "\n".join(lines[headers[0]:headers[0] + 8])))
    return failures


def main(program, *options):
    threads = list(options[options.index("--threads") + 1:])
    result = run(program, *options)
    output = result.stdout.decode()
    failures = []
    if result.returncode != 0 or result.stderr:
        failures.append("kxbench: exit %d, stderr %r" % (result.returncode, result.stderr))
    found = tables(output.splitlines())
    if sorted(found) != ["key kind", "threads"] or not found["key kind"]:
        failures.append("no table of key kinds and of threads in:\n" + output)
    elif [row[0] for row in found["threads"]] != threads:
        failures.append("thread rows %s, not %s" % ([row[0] for row in found["threads"]],
                                                    threads))
    for rows in found.values():
        for row in rows:
            failures += row_failures(*row)
    if "--after-loads" in options:
        many_loads = options[options.index("--many-loads") + 1] if "--many-loads" in options \
            else "11"
        failures += after_loads_failures(output.splitlines(), many_loads)
    for failure in failures:
        print(failure, file=sys.stderr)
    print("FAIL" if failures else "ok: %d rows, each IQR = 75%% - 25%%"
          % sum(len(rows) for rows in found.values()))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 2 or "--threads" not in sys.argv:
        raise SystemExit(__doc__)
    sys.exit(main(*sys.argv[1:]))
