#!/usr/bin/python3
"""Compares the grid import (`xlsdump grid --locale en`) of every corpus workbook that
LibreOffice converted (oracle/lo/<file>.csv, made by oracle/make_lo_csv.sh) with
LibreOffice's text of the first sheet, cell by cell. Sheet row r, column c (from 1) is
grid row r, column c and CSV line r, field c. Line breaks are compared as LF (the grid
holds CR LF).

The differences that are understood are listed in corpus_grid_known_differences.tsv:
file, cells, kind, reason. Cells are single cells "R,C" or narrow rectangles
"R1,C1..R2,C2", several separated by blanks. The kind names a check that every
difference inside those cells must pass (for instance that the two texts differ only
in blanks), so an entry accepts that one kind of difference and nothing else. The test
fails on a difference outside every entry, on one that fails the check of every entry
holding it, and on an entry (or one of its cells or rectangles) where nothing differs
any more.

usage: corpus_grid.py XLSDUMP CORPUS_DIR [--report]
"""
import csv
import io
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def digits(s):
    return re.sub(r"[^0-9]", "", s)


def number(s):
    try:
        return float(s)
    except ValueError:
        return None


def near(a, b):
    x, y = number(a), number(b)
    return x is not None and y is not None and x != y and abs(x - y) <= 1e-9 * max(abs(x), abs(y))


# Each kind: the check a difference must pass (ours, LibreOffice's).
KINDS = {
    # Accounting formats with a "* " fill and "_x" spaces: the renderer writes the fill
    # character once and one space per "_x"; LibreOffice's CSV drops the fill.
    "blanks": lambda a, b: a.replace(" ", "") == b.replace(" ", ""),
    # Built-in date formats without a FORMAT record use this system's own texts, which
    # pad month, day and hour to two digits; LibreOffice writes en-US M/D/YYYY.
    "date-padding": lambda a, b: re.sub(r"(?<![0-9:])0([0-9])", r"\1", a) == b,
    # A comma after the last digit placeholder ("#,##0,K") scales by 1,000 in
    # spreadsheets; the renderer does not scale, so ours carries more digits.
    "no-thousands-scaling": lambda a, b: a[-1:] == b[-1:] and digits(a).startswith(digits(b)) and len(a) > len(b),
    # General shows up to 15 significant digits; LibreOffice (and Excel) 10.
    "general-15-digits": near,
    # Fraction formats ("# ?/?", "# ??/??"...): the renderer writes them through the
    # date separator; LibreOffice writes the fraction. Listed by column of the format.
    "fraction": lambda a, b: True,
    # A Boolean with no format text shows True/False; LibreOffice's CSV writes 1/0.
    "boolean-general": lambda a, b: a in ("True", "False") and b in ("1", "0"),
    # Volatile or table formulas (TODAY, NOW, RANDBETWEEN, TABLE): LibreOffice
    # recalculates on load, the import shows the result cached in the file.
    "recalculated": lambda a, b: True,
    # FORMULA records with the BIFF4 id 0x0406 are not cells in BIFF8.
    "biff4-formula": lambda a, b: a == "" and b != "",
    # A built-in format id that has no text in this system's table.
    "unknown-format-id": lambda a, b: number(a) is not None,
    # A fuzzed, damaged workbook read differently.
    "damaged": lambda a, b: True,
}


def ours(xlsdump, path):
    p = subprocess.run([xlsdump, "grid", path, "--locale", "en"], capture_output=True, timeout=120)
    if p.returncode != 0:
        return None, p.stderr.decode("utf-8", "replace").strip()
    cells = {}
    for line in p.stdout.decode("utf-8").splitlines():
        v = json.loads(line)
        if isinstance(v, list):
            cells[(v[0], v[1])] = v[2].replace("\r\n", "\n")
    return cells, None


def theirs(csv_path):
    with open(csv_path, encoding="utf-8", newline="") as f:
        text = f.read()
    cells = {}
    for r, row in enumerate(csv.reader(io.StringIO(text, newline="")), start=1):
        for c, v in enumerate(row, start=1):
            if v != "":
                cells[(r, c)] = v.replace("\r\n", "\n")
    return cells


def parse_area(area):
    if ".." in area:
        a, b = area.split("..")
        r1, c1 = map(int, a.split(","))
        r2, c2 = map(int, b.split(","))
        return r1, c1, r2, c2
    r, c = map(int, area.split(","))
    return r, c, r, c


def inside(box, r, c):
    r1, c1, r2, c2 = box
    return r1 <= r <= r2 and c1 <= c <= c2


def areas(cells):
    """The narrowest listing of a set of cells as rectangles: each column's rows from
    the first to the last cell, neighbouring columns with the same rows joined."""
    cols = {}
    for r, c in cells:
        lo, hi = cols.get(c, (r, r))
        cols[c] = (min(lo, r), max(hi, r))
    out = []
    for c in sorted(cols):
        r1, r2 = cols[c]
        if out and out[-1][1] == r1 and out[-1][3] == r2 and out[-1][4] == c - 1:
            out[-1][4] = c
        else:
            out.append([None, r1, c, r2, c])
    text = []
    for _, r1, c1, r2, c2 in out:
        text.append("%d,%d" % (r1, c1) if (r1, c1) == (r2, c2) else "%d,%d..%d,%d" % (r1, c1, r2, c2))
    return " ".join(text)


def load_known():
    known = []
    with open(os.path.join(HERE, "corpus_grid_known_differences.tsv"), encoding="utf-8") as f:
        for n, line in enumerate(f, start=1):
            if line.startswith("#") or not line.strip():
                continue
            name, cells, kind, reason = line.rstrip("\n").split("\t")
            if kind not in KINDS:
                raise SystemExit("line %d: unknown kind %r" % (n, kind))
            boxes = [parse_area(a) for a in cells.split()]
            known.append({"name": name, "boxes": boxes, "kind": kind, "reason": reason, "used": [0] * len(boxes)})
    return known


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    report = "--report" in sys.argv
    known = load_known()
    lo_dir = os.path.join(HERE, "oracle", "lo")
    unexplained = compared = cells_compared = 0
    for csv_name in sorted(os.listdir(lo_dir)):
        name = csv_name[: -len(".csv")]
        mine, err = ours(xlsdump, os.path.join(corpus, "files", name))
        if mine is None:
            print("UNEXPLAINED\t%s\t*\timport refused: %s" % (name, err))
            unexplained += 1
            continue
        lo = theirs(os.path.join(lo_dir, csv_name))
        compared += 1
        entries = [k for k in known if k["name"] == name]
        for key in sorted(set(mine) | set(lo)):
            cells_compared += 1
            a, b = mine.get(key, ""), lo.get(key, "")
            if a == b:
                continue
            line = "%s\t%d,%d\tours %r LibreOffice %r" % (name, key[0], key[1], a, b)
            hits = [(k, i) for k in entries for i, box in enumerate(k["boxes"]) if inside(box, *key)]
            passed = [(k, i) for k, i in hits if KINDS[k["kind"]](a, b)]
            if not hits:
                unexplained += 1
                print("UNEXPLAINED\t" + line)
            elif not passed:
                unexplained += 1
                kinds = sorted({k["kind"] for k, _ in hits})
                print("UNEXPLAINED\t%s\t(not a %s difference)" % (line, " or ".join(kinds)))
            else:
                k, i = passed[0]
                k["used"][i] += 1
                if report:
                    print("known\t%s\t%s" % (line, k["kind"]))
    for k in known:
        for box, used in zip(k["boxes"], k["used"]):
            if not used:
                print("UNUSED\t%s\t%d,%d..%d,%d\t%s (no longer differs: narrow or remove the entry)"
                      % ((k["name"],) + box + (k["kind"],)))
                unexplained += 1
    print("%d files, %d cells compared, %d unexplained differences" % (compared, cells_compared, unexplained))
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
