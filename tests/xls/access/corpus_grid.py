#!/usr/bin/python3
"""Compares the grid import (`xlsdump grid --locale en`) of every corpus workbook that
LibreOffice converted (oracle/lo/<file>.csv, made by oracle/make_lo_csv.sh) with
LibreOffice's text of the first sheet, cell by cell. Sheet row r, column c (from 1) is
grid row r, column c and CSV line r, field c. Line breaks are compared as LF (the grid
holds CR LF). Differences listed in corpus_grid_known_differences.tsv with their reason
are accepted; any other fails, and so does a listed difference that no longer occurs.

usage: corpus_grid.py XLSDUMP CORPUS_DIR [--report]
"""
import csv
import io
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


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


def in_area(area, r, c):
    if area == "*":
        return True
    if ".." in area:
        a, b = area.split("..")
        r1, c1 = map(int, a.split(","))
        r2, c2 = map(int, b.split(","))
        return r1 <= r <= r2 and c1 <= c <= c2
    rr, cc = map(int, area.split(","))
    return (rr, cc) == (r, c)


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    report = "--report" in sys.argv
    known = []
    with open(os.path.join(HERE, "corpus_grid_known_differences.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, area, reason = line.rstrip("\n").split("\t")[:3]
            known.append([name, area, reason, 0])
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
        for key in sorted(set(mine) | set(lo)):
            cells_compared += 1
            a, b = mine.get(key, ""), lo.get(key, "")
            if a == b:
                continue
            entry = next((k for k in known if k[0] == name and in_area(k[1], *key)), None)
            line = "%s\t%d,%d\tours %r LibreOffice %r" % (name, key[0], key[1], a, b)
            if entry:
                entry[3] += 1
                if report:
                    print("known\t" + line)
            else:
                unexplained += 1
                print("UNEXPLAINED\t" + line)
    for name, area, reason, used in known:
        if not used:
            print("UNUSED\t%s\t%s\t(no longer differs: remove the entry)" % (name, area))
            unexplained += 1
    print("%d files, %d cells compared, %d unexplained differences" % (compared, cells_compared, unexplained))
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
