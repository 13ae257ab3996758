#!/usr/bin/python3
"""Compares `xlsdump cells` on the first worksheet of every corpus workbook with the
reference reads (xlrd and POI JSON): cell values, merged ranges, number format
texts and, against POI, which cells are formula cells. Differences listed in corpus_known_differences.tsv (with the reason) are
accepted; any other difference fails.

usage: corpus_cells.py XLSDUMP CORPUS_DIR [--report]
"""
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Built-in format ids without a FORMAT record are shown with this system's own texts;
# the reference readers spell the same formats their way. Pairs (ours, reference).
BUILTIN_SPELLINGS = {
    ("", "General"),
    ("mm/dd/YYYY", "m/d/yy"),
    ("DD-MMM-YY", "d-mmm-yy"),
    ("DD-MMM", "d-mmm"),
    ("MMM-YY", "mmm-yy"),
    ("hh:mm", "h:mm"),
    ("hh:mm:ss", "h:mm:ss"),
    ("mm/dd/YYYY hh:mm", "m/d/yy h:mm"),
    ("mm:ss,0", "mm:ss.0"),
    ("# ??/??", "# ??/??"),
    ("#,##0 _$;-#,##0 _$", "#,##0_);(#,##0)"),
    ("#,##0 _$;[Red]-#,##0 _$", "#,##0_);[Red](#,##0)"),
    ("#,##0.00 _$;-#,##0.00 _$", "#,##0.00_);(#,##0.00)"),
    ("#,##0.00 _$;[Red]-#,##0.00 _$", "#,##0.00_);[Red](#,##0.00)"),
    ("[h]:mm:ss", "[h]:mm:ss"),
}


def run(args):
    p = subprocess.run(args, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8", "replace").strip()


def load_ours(xlsdump, path):
    rc, out, err = run([xlsdump, "sheets", path])
    if rc != 0:
        return None, err
    index = None
    for line in out.splitlines():
        i, kind, _ = (line.split("\t") + ["", ""])[:3]
        if kind == "worksheet":
            index = i
            break
    if index is None:
        return {"cells": {}, "merged": []}, None
    rc, out, err = run([xlsdump, "cells", path, index])
    if rc != 0:
        return None, err
    cells = {}
    merged = []
    for line in out.splitlines():
        v = json.loads(line)
        if isinstance(v, dict):
            merged = [tuple(m) for m in v["merged"]]
        else:
            cells[(v[0], v[1])] = (v[2], v[3], v[4], v[5])
    return {"cells": cells, "merged": merged}, None


def ref_xlrd(d):
    s = d["first_sheet"]
    texts = s.get("date_iso_and_error_text", {})
    cells = {}
    for r, c, t, v in s["cells"]:
        if t == "blank" or (t == "text" and v == ""):
            continue
        if t == "date":
            t = "number"
        if t == "error":
            v = texts.get("%d,%d" % (r, c), v)
        if t == "bool":
            v = bool(v)
        cells[(r, c)] = (t, v)
    fmts = {tuple(int(x) for x in k.split(",")): v for k, v in s.get("number_formats", {}).items()}
    merged = [(m[0], m[1] - 1, m[2], m[3] - 1) for m in s["merged"]]
    return cells, fmts, merged, {}


def ref_poi(d):
    s = d["first_sheet"]
    cells = {}
    fmts = {}
    # Whether each cell POI could read is a formula cell.
    formulas = {}
    kinds = {"numeric": "number", "string": "text", "boolean": "bool", "error": "error"}
    for r, c, ct, vt, raw, fmt, _ in s["cells"]:
        fmts[(r, c)] = fmt
        if ct != "exception":
            formulas[(r, c)] = ct == "formula"
        t = vt if ct == "formula" else ct
        if t not in kinds or (t == "string" and raw == ""):
            continue
        cells[(r, c)] = (kinds[t], raw)
    merged = [(m[0], m[1] - 1, m[2], m[3] - 1) for m in s["merged"]]
    return cells, fmts, merged, formulas


def same_value(kind, ours, ref):
    if kind == "number":
        if not isinstance(ours, (int, float)) or not isinstance(ref, (int, float)):
            return False
        return ours == ref or abs(ours - ref) <= 1e-9 * max(abs(ours), abs(ref))
    return ours == ref


def compare(ours, ref_cells, ref_fmts, ref_merged, ref_formulas):
    diffs = []
    seen = set()
    for key, (kind, value) in sorted(ref_cells.items()):
        seen.add(key)
        o = ours["cells"].get(key)
        if o is None or o[0] == "blank":
            diffs.append(("missing", "%d,%d" % key, "ref %s %r" % (kind, value)))
        elif o[0] != kind or not same_value(kind, o[1], value):
            diffs.append(("value", "%d,%d" % key, "ours %s %r ref %s %r" % (o[0], o[1], kind, value)))
    for key, o in sorted(ours["cells"].items()):
        if key in seen or o[0] == "blank" or (o[0] == "text" and o[1] == ""):
            continue
        diffs.append(("extra", "%d,%d" % key, "ours %s %r" % (o[0], o[1])))
    if sorted(ours["merged"]) != sorted(ref_merged):
        diffs.append(("merged", "-", "ours %s ref %s" % (sorted(ours["merged"]), sorted(ref_merged))))
    for key, is_formula in sorted(ref_formulas.items()):
        o = ours["cells"].get(key)
        if o is not None and (o[3] == 1) != is_formula:
            diffs.append(("formula", "%d,%d" % key, "ours %d ref %s" % (o[3], is_formula)))
    pairs = {}
    for key, rf in ref_fmts.items():
        o = ours["cells"].get(key)
        if o is None:
            continue
        mine = o[2]
        if rf is None or mine == rf or (mine, rf) in BUILTIN_SPELLINGS:
            continue
        pairs.setdefault((mine, rf), []).append("%d,%d" % key)
    for (mine, rf), where in sorted(pairs.items()):
        diffs.append(("format", where[0], "ours %r ref %r (%d cells)" % (mine, rf, len(where))))
    return diffs


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    report = "--report" in sys.argv
    known = set()
    with open(os.path.join(HERE, "corpus_known_differences.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            parts = line.rstrip("\n").split("\t")
            known.add(tuple(parts[:4]))
    files = sorted(os.listdir(os.path.join(corpus, "files")))
    unexplained = 0
    compared = 0
    for name in files:
        path = os.path.join(corpus, "files", name)
        refs = []
        for reader in ("xlrd", "poi"):
            p = os.path.join(corpus, "expected", "%s.%s.json" % (name, reader))
            if os.path.exists(p):
                d = json.load(open(p, encoding="utf-8"))
                if d.get("loads", d.get("ok")) and "first_sheet" in d:
                    refs.append((reader, d))
        ours, err = load_ours(xlsdump, path)
        if ours is None:
            entry = (name, "*", "refused", err)
            if refs and entry not in known:
                unexplained += 1
                print("UNEXPLAINED\t%s\t*\trefused\t%s" % (name, err))
            elif report:
                print("known\t%s\t*\trefused\t%s" % (name, err))
            continue
        compared += 1
        for reader, d in refs:
            cells, fmts, merged, formulas = (ref_xlrd if reader == "xlrd" else ref_poi)(d)
            for kind, where, detail in compare(ours, cells, fmts, merged, formulas):
                entry = (name, reader, kind, where)
                if entry in known:
                    if report:
                        print("known\t%s\t%s\t%s\t%s\t%s" % (name, reader, kind, where, detail))
                    continue
                unexplained += 1
                print("UNEXPLAINED\t%s\t%s\t%s\t%s\t%s" % (name, reader, kind, where, detail))
    print("%d files loaded and compared, %d unexplained differences" % (compared, unexplained))
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
