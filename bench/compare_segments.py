#!/usr/bin/env python3
"""Compares two segment tables (CSV with x1, y1, x2, y2) column by column.

    compare_segments.py VESK.csv DEPTHMAPX.csv [RELATIVE_TOLERANCE]

Segments are paired by their end points (either way round, to a hundredth of a
map unit: depthmapX writes fewer digits); where several segments share their
ends (copies in the drawing), their values are compared in rising order. Every
column the two tables share is compared except the numbering. Prints a line per
column with the segments that differ, and the segments found in only one table;
exits 1 when anything differs.
"""
import csv
import sys
from collections import defaultdict

NUMBERING = {"Ref", "x1", "y1", "x2", "y2", "Axial Line Ref", "Line Ref", "Id", "SourceFID"}


def load(path):
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        rows = list(reader)
    by_ends = defaultdict(list)
    for row in rows:
        a = (round(float(row["x1"]), 2), round(float(row["y1"]), 2))
        b = (round(float(row["x2"]), 2), round(float(row["y2"]), 2))
        by_ends[tuple(sorted((a, b)))].append(row)
    return reader.fieldnames, rows, by_ends


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    head_a, rows_a, a = load(sys.argv[1])
    head_b, rows_b, b = load(sys.argv[2])
    tolerance = float(sys.argv[3]) if len(sys.argv) > 3 else 1e-5
    only_a = [k for k in a if k not in b]
    only_b = [k for k in b if k not in a]
    print(f"{len(rows_a)} and {len(rows_b)} segments; {len(only_a)} only in the first, {len(only_b)} only in the second")
    for name, keys, table in (("first", only_a, a), ("second", only_b, b)):
        for k in keys[:5]:
            print(f"  only in the {name}: {k}", {c: table[k][0][c] for c in ("Connectivity", "Segment Length") if c in table[k][0]})
    columns = [c for c in head_a if c in head_b and c not in NUMBERING]
    faults = len(only_a) + len(only_b)
    for column in columns:
        differ, example = 0, None
        for k, ra in a.items():
            rb = b.get(k)
            if rb is None:
                continue
            if len(ra) != len(rb):
                differ += 1
                continue
            for x, y in zip(sorted(float(r[column]) for r in ra), sorted(float(r[column]) for r in rb)):
                if abs(x - y) > tolerance * max(1.0, abs(x), abs(y)):
                    differ += 1
                    example = example or (k, x, y)
        faults += differ
        print(f"  {column}: {'equal' if differ == 0 else f'{differ} differ, e.g. {example}'}")
    missing = [c for c in head_b if c not in head_a and c not in NUMBERING]
    if missing:
        print("  columns only in the second:", ", ".join(missing))
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
