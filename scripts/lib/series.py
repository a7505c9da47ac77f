#!/usr/bin/env python3
"""Summarises the measuring scripts' series, an application's beside its reference's, taken in
turns: for each, the median and the range (lowest to highest) of what was seen, how many, and how
many showed nothing ("none"); then the ratio of the medians.

  series.py UNIT LABEL VALUES REFERENCE_LABEL REFERENCE_VALUES [GOAL]

VALUES are numbers separated by spaces ("none" for a round that saw nothing). GOAL, where given,
is the largest ratio wanted: the ratio line says whether it is met. Exit status 0, or 1 when a
series saw nothing."""

import statistics
import sys


def describe(label, text, unit):
    values = text.split()
    shown = [float(v) for v in values if v != "none"]
    if not shown:
        print(f"  {label}: nothing seen in {len(values)}")
        return None
    median = statistics.median(shown)
    missing = len(values) - len(shown)
    print(f"  {label}: median {median:.2f} {unit}, range {min(shown):.2f}-{max(shown):.2f} {unit}"
          f" over {len(shown)}" + (f", none {missing}" if missing else ""))
    return median


def main(args):
    if len(args) < 5:
        print(__doc__)
        return 2
    unit = args[0]
    medians = [describe(args[1], args[2], unit), describe(args[3], args[4], unit)]
    if None in medians:
        return 1
    if medians[1] > 0:
        ratio = medians[0] / medians[1]
        goal = f" (goal at most {float(args[5]):g}x: {'met' if ratio <= float(args[5]) else 'missed'})" \
            if len(args) > 5 else ""
        print(f"  ratio of the medians: {ratio:.2f}x{goal}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
