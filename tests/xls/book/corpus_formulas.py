#!/usr/bin/python3
"""Compares `xlsdump formulas` on every worksheet of every corpus workbook with the
formula texts Apache POI gives (corpus_formulas_poi.jsonl.gz, made by
oracle/FormulaOracle.java). Only the spellings that differ by convention are
normalised: the leading "=", the braces of array formulas and data tables, and the
quotes around sheet names (POI quotes a sheet name only when it must). Every other
difference must be listed in corpus_formulas_known_differences.tsv with its reason;
any unlisted difference, and any listed one that no longer occurs, fails.

usage: corpus_formulas.py XLSDUMP CORPUS_DIR [--report]
"""
import collections
import gzip
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
QUOTED_PREFIX = re.compile(r"'((?:[^']|'')*)'!")


def normalise(text):
    if text.startswith("{=") and text.endswith("}"):
        text = text[2:-1]
    elif text.startswith("="):
        text = text[1:]
    return QUOTED_PREFIX.sub(lambda m: m.group(1).replace("''", "'") + "!", text)


def run(args):
    p = subprocess.run(args, capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8", "replace").strip()


def outside_strings(text, change):
    """Applies change to the parts of a formula text outside its string literals."""
    parts = re.split(r'("(?:[^"]|"")*")', text)
    return "".join(p if i % 2 else change(p) for i, p in enumerate(parts))


def no_spaces(text):
    return outside_strings(text, lambda p: p.replace(" ", "").replace("\r", "").replace("\n", ""))


def missing_as_space(text):
    return outside_strings(text, lambda p: re.sub(r"(?<=[(,]) (?=[,)])", "", p))


# How each kind of accepted difference is recognised; a listed difference is accepted
# only when its kind's test holds for the two texts.
KINDS = {
    # POI writes an empty (missing) argument as a space: f(a, ,b) for f(a,,b).
    "missing-argument": lambda ours, poi: missing_as_space(poi) == ours,
    # POI leaves out the white space a formula records between its tokens.
    "white-space": lambda ours, poi: no_spaces(ours) == no_spaces(poi) and no_spaces(ours) == poi,
    # POI fails on the cells of a data table (it looks for an ARRAY record).
    "data-table": lambda ours, poi: poi.startswith("error: NullPointerException")
    and re.fullmatch(r"TABLE\(([A-Z]+[0-9]+)?,([A-Z]+[0-9]+)?\)", ours) is not None,
    # A macro sheet is not a worksheet here; POI reads its formulas like a worksheet's.
    "macro-sheet": lambda ours, poi: ours.startswith("no worksheet "),
}


def load_known():
    """Rows: file, POI sheet index, row, col (0-based; "*" for any), kind, reason."""
    known = []
    with open(os.path.join(HERE, "corpus_formulas_known_differences.tsv"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 6 or parts[4] not in KINDS or not parts[5].strip():
                sys.exit("malformed known-differences row (6 fields, a known kind, a reason): " + line)
            known.append(parts)
    return known


def matches(k, d):
    return all(a == "*" or a == str(b) for a, b in zip(k[:4], d[:4])) and KINDS[k[4]](d[4], d[5])


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    report = "--report" in sys.argv
    expected = collections.defaultdict(dict)  # (file, poi sheet index, name) -> {(r, c): text or error}
    with gzip.open(os.path.join(HERE, "corpus_formulas_poi.jsonl.gz"), "rt", encoding="utf-8") as f:
        for line in f:
            d = json.loads(line)
            if "sheet" in d:
                expected[(d["file"], d["sheet"], d["name"])][(d["row"], d["col"])] = (
                    ("ok", d["formula"]) if "formula" in d else ("error", d["error"]))
    differences = []  # (file, sheet, row, col, ours, poi)
    cells = 0
    for (name, sheet, sheet_name), want in sorted(expected.items()):
        path = os.path.join(corpus, "files", name)
        rc, out, err = run([xlsdump, "sheets", path])
        if rc != 0:
            differences.append((name, sheet, "*", "*", "load: " + err, "loads"))
            continue
        index = None
        for l in out.splitlines():
            i, kind, n = l.split("\t", 2)
            if n == sheet_name and kind == "worksheet":
                index = i
        if index is None:
            differences.append((name, sheet, "*", "*", "no worksheet " + sheet_name, "worksheet"))
            continue
        rc, out, err = run([xlsdump, "formulas", path, index])
        if rc != 0:
            differences.append((name, sheet, "*", "*", "formulas: " + err, "formulas"))
            continue
        got = {}
        for l in out.splitlines():
            a = json.loads(l)
            got[(a[0], a[1])] = ("ok", a[2]) if a[2] is not None else ("error", a[3])
        for key in sorted(set(want) | set(got)):
            cells += 1
            w, g = want.get(key), got.get(key)
            ours = "missing" if g is None else (normalise(g[1]) if g[0] == "ok" else "error: " + g[1])
            poi = "missing" if w is None else (normalise(w[1]) if w[0] == "ok" else "error: " + w[1])
            if ours != poi:
                differences.append((name, sheet, key[0], key[1], ours, poi))
    known = load_known()
    used = set()
    unlisted = []
    for d in differences:
        hit = [i for i, k in enumerate(known) if matches(k, d)]
        if hit:
            used.add(hit[0])
        else:
            unlisted.append(d)
    stale = [k for i, k in enumerate(known) if i not in used]
    print(f"{cells} formula cells compared, {len(differences)} known differences, "
          f"{len(unlisted)} unlisted, {len(stale)} stale entries")
    if report:
        for d in differences:
            print("\t".join(map(str, d)))
    for d in unlisted[:60]:
        print("UNLISTED\t" + "\t".join(map(str, d)))
    for k in stale:
        print("STALE\t" + "\t".join(k))
    return 1 if unlisted or stale else 0


if __name__ == "__main__":
    sys.exit(main())
