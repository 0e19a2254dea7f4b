#!/usr/bin/env python3
"""A short kxbench run works end to end, and each row it prints holds together with the pairs
that --pairs prints below it: each pair's ratio is TN_GetValue's cost over the baseline's
(time over time, or the baseline's rate over TN_GetValue's); each median, the ratio's quartiles
and the IQR are those of the pairs; the ratio lies on the side of 1 that the row's own two
medians give; one row per key kind and per thread count asked. The identifier's row, and every
thread count's, has a second baseline (+Boost.Format), held to the same. No figure is held to a
time.

Usage: check_kxbench_rows.py <kxbench.exe> <kxbench options>...; --threads must come last."""

import math
import re
import sys

from windows_program import run

FIGURE = r"(\d+(?:\.\d)?) (us|q/s)"
# A baseline's columns: its median and unit, then the ratio's median, [25% 75%], IQR.
BASELINE = r"\s+%s\s+(\d+\.\d{3})  \[(\d+\.\d{3}) (\d+\.\d{3})\]  (-?\d+\.\d{3})" % FIGURE
# label, TN_GetValue's median and unit, the baseline's columns, then those of a second baseline
# where the kind has one (the identifier's, +Boost.Format).
ROW = re.compile(r"^(\S+)\s+%s%s(?:%s)?$" % (FIGURE, BASELINE, BASELINE))
# One pair below its row: TN_GetValue's figure, then each baseline's figure and the ratio.
PAIR_BASELINE = r"\s+%s\s+(\d+\.\d{3})" % FIGURE
PAIR = re.compile(r"^  pair (\d+)\s+%s%s(?:%s)?$" % (FIGURE, PAIR_BASELINE, PAIR_BASELINE))
HEADER_COLUMNS = r"\s+ratio\s+\[25%\s+75%\]\s+IQR"
HEADER = re.compile(r"^(key kind|threads)\s+TN_GetValue\s+baseline%s(\s+\+Boost\.Format%s)?$"
                    % (HEADER_COLUMNS, HEADER_COLUMNS))
# The baselines of each row: the key kind whose floor includes its text has two, and so has each
# thread count, whose queries include that kind's.
TWO_BASELINES = ["baseline", "+Boost.Format"]
BASELINES = {"key kind": {"identifier": TWO_BASELINES}, "threads": {}}
DEFAULT_BASELINES = {"key kind": ["baseline"], "threads": TWO_BASELINES}
# Each ratio is printed to three decimals: one recomputed from printed ratios is off by up to
# 0.001, and so is a difference of two.
ROUNDING = 0.0015
# The cost of TN_GetValue over the baseline's, from the two figures as each unit gives them: a
# time grows with the cost, a rate shrinks.
COST_RATIO = {"us": lambda provider, baseline: provider / baseline,
              "q/s": lambda provider, baseline: baseline / provider}
DECIMALS = {"us": 1, "q/s": 0}
# --after-loads: each piece of work with its four median times and two median differences.
AFTER_HEADER = re.compile(r"^work\s+no load\s+mapped\s+unmapped\s+(\d+) loads\s+"
                          r"unmapped-mapped\s+(\d+) loads-none$")
AFTER_ROW = re.compile(r"^(\S.*?)" + r"\s+(\d+\.\d\d)" * 4 + r"\s+(-?\d+\.\d\d)" * 2 + "$")
AFTER_WORKS = ["identifier", "locale check", "40 malloc/free", "string stream", "read 256 KiB"]


class Baseline:
    def __init__(self, name, groups):
        self.name = name
        self.median = float(groups[0])
        self.ratio, self.lower, self.upper, self.iqr = (float(figure) for figure in groups[2:])
        self.pairs = []  # (the baseline's figure, the ratio printed)


class Row:
    def __init__(self, table, match):
        self.label = match.group(1)
        self.provider, self.unit = float(match.group(2)), match.group(3)
        names = BASELINES[table].get(self.label, DEFAULT_BASELINES[table])
        columns = [match.groups()[3:9], match.groups()[9:15]]
        self.baselines = [Baseline(name, groups) for name, groups in zip(names, columns)
                          if groups[0] is not None]
        self.expected_baselines = names
        self.provider_pairs = []  # TN_GetValue's figure in each pair


def tables(lines):
    """{header label: [Row]} in the order printed, and the labels of the headers that name the
    second baseline."""
    found, current, second = {}, None, set()
    for line in lines:
        header, row, pair = HEADER.match(line), ROW.match(line), PAIR.match(line)
        if header:
            table = header.group(1)
            current = found.setdefault(table, [])
            if header.group(2):
                second.add(table)
        elif row and current is not None:
            current.append(Row(table, row))
        elif pair and current:
            last = current[-1]
            last.provider_pairs.append(float(pair.group(2)))
            for baseline, at in zip(last.baselines, (4, 7)):
                if pair.group(at) is not None:
                    baseline.pairs.append((float(pair.group(at)), float(pair.group(at + 2))))
    return found, second


def percentile(samples, fraction):
    """As kxbench computes it: linear between the ranks around (count - 1) * fraction."""
    ordered = sorted(samples)
    position = (len(ordered) - 1) * fraction
    below = math.floor(position)
    above = min(below + 1, len(ordered) - 1)
    return ordered[below] + (position - below) * (ordered[above] - ordered[below])


def ratio_range(unit, provider, baseline):
    """The least and greatest cost ratio of two figures as printed, each off by half a digit."""
    half = 0.5 * 10 ** -DECIMALS[unit]
    ends = [COST_RATIO[unit](provider + p, baseline + b) for p in (-half, half)
            for b in (-half, half)]
    return min(ends), max(ends)


def side_of_one(value):
    return (value > 1) - (value < 1)


def pair_failures(row, baseline):
    label = "%s (%s)" % (row.label, baseline.name)
    failures = []
    for number, (provider, (figure, ratio)) in enumerate(zip(row.provider_pairs, baseline.pairs),
                                                         1):
        least, greatest = ratio_range(row.unit, provider, figure)
        if not least - 0.0005 <= ratio <= greatest + 0.0005:
            failures.append("%s pair %d: ratio %.3f, but its figures %s and %s %s give %.3f"
                            % (label, number, ratio, provider, figure, row.unit,
                               COST_RATIO[row.unit](provider, figure)))
    columns = (("TN_GetValue", row.provider, row.provider_pairs),
               (baseline.name, baseline.median, [pair[0] for pair in baseline.pairs]))
    for name, median, figures in columns:
        recomputed = percentile(figures, 0.5)
        if abs(median - recomputed) > 1.0001 * 10 ** -DECIMALS[row.unit]:
            failures.append("%s: %s column %s %s, but the median of its pairs is %s"
                            % (label, name, median, row.unit, round(recomputed, 2)))
    ratios = [pair[1] for pair in baseline.pairs]
    for name, printed, fraction in (("25%", baseline.lower, 0.25),
                                    ("median", baseline.ratio, 0.5),
                                    ("75%", baseline.upper, 0.75)):
        if abs(printed - percentile(ratios, fraction)) > ROUNDING:
            failures.append("%s: ratio %s %.3f, but that of its pairs is %.3f"
                            % (label, name, printed, percentile(ratios, fraction)))
    return failures


def direction_failures(row, baseline):
    """Where every pair has TN_GetValue on one side of the baseline, so must both medians be,
    and the ratio then lies on that side of 1."""
    sides = {side_of_one(pair[1]) for pair in baseline.pairs}
    if len(sides) != 1 or 0 in sides:
        return []
    side = sides.pop()
    from_medians = side_of_one(COST_RATIO[row.unit](row.provider, baseline.median))
    if from_medians == -side or side_of_one(baseline.ratio) != side:
        return ["%s (%s): ratio %.3f, but the medians %s and %s %s give %.3f"
                % (row.label, baseline.name, baseline.ratio, row.provider, baseline.median,
                   row.unit, COST_RATIO[row.unit](row.provider, baseline.median))]
    return []


def row_failures(row, pairs_expected):
    names = [baseline.name for baseline in row.baselines]
    if names != row.expected_baselines:
        return ["%s: baselines %s, not %s" % (row.label, names, row.expected_baselines)]
    failures = []
    if len(row.provider_pairs) != pairs_expected:
        failures.append("%s: %d pairs printed, not %d"
                        % (row.label, len(row.provider_pairs), pairs_expected))
    for baseline in row.baselines:
        label = "%s (%s)" % (row.label, baseline.name)
        if not baseline.lower <= baseline.ratio <= baseline.upper:
            failures.append("%s: quartiles out of order: 25%% %.3f, median %.3f, 75%% %.3f"
                            % (label, baseline.lower, baseline.ratio, baseline.upper))
        if abs(baseline.iqr - (baseline.upper - baseline.lower)) > ROUNDING:
            failures.append("%s: IQR %.3f is not 75%% - 25%% = %.3f"
                            % (label, baseline.iqr, baseline.upper - baseline.lower))
        if len(baseline.pairs) != len(row.provider_pairs):
            failures.append("%s: %d pairs, TN_GetValue %d"
                            % (label, len(baseline.pairs), len(row.provider_pairs)))
        elif len(row.provider_pairs) == pairs_expected:
            failures += pair_failures(row, baseline) + direction_failures(row, baseline)
    return failures


def option(options, name):
    return int(options[options.index(name) + 1])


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
    pairs_expected = {"key kind": option(options, "--rounds"),
                      "threads": option(options, "--thread-rounds")}
    result = run(program, "--pairs", *options)
    output = result.stdout.decode()
    failures = []
    if result.returncode != 0 or result.stderr:
        failures.append("kxbench: exit %d, stderr %r" % (result.returncode, result.stderr))
    found, second = tables(output.splitlines())
    if sorted(found) != ["key kind", "threads"] or not found["key kind"]:
        failures.append("no table of key kinds and of threads in:\n" + output)
    elif second != {"key kind", "threads"}:
        failures.append("the second baseline is named in the headers of %s, not of both tables"
                        % sorted(second))
    elif [row.label for row in found["threads"]] != threads:
        failures.append("thread rows %s, not %s" % ([row.label for row in found["threads"]],
                                                    threads))
    for table, rows in found.items():
        for row in rows:
            failures += row_failures(row, pairs_expected[table])
    if "--after-loads" in options:
        many_loads = options[options.index("--many-loads") + 1] if "--many-loads" in options \
            else "11"
        failures += after_loads_failures(output.splitlines(), many_loads)
    for failure in failures:
        print(failure, file=sys.stderr)
    print("FAIL" if failures else "ok: %d rows, each one with its pairs"
          % sum(len(rows) for rows in found.values()))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 2 or "--threads" not in sys.argv:
        raise SystemExit(__doc__)
    sys.exit(main(*sys.argv[1:]))
