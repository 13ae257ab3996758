#!/usr/bin/env python3
"""Every workbook of the .xlsx corpus read by `xlsdump sheets` and `xlsdump cells`,
compared with an independent reader's record of it (expected/*.openpyxl.json), and
every file of malformed/ refused with its message.

Usage: corpus_compare.py XLSDUMP CORPUS_DIR [-v]

A difference fails the test unless KNOWN lists it for that file with its reason.
"""
import json
import math
import os
import subprocess
import sys

# The built-in number format texts differ between the two readers for a few ids: ours
# come from the format table the .xls reader uses (the grid shows the same text for both
# formats), the oracle's from its own table. Pairs: oracle text -> ours.
BUILTIN = {
    "General": "",
    "mm-dd-yy": "mm/dd/YYYY",
    "d-mmm-yy": "DD-MMM-YY",
    "d-mmm": "DD-MMM",
    "mmm-yy": "MMM-YY",
    "h:mm": "hh:mm",
    "h:mm:ss": "hh:mm:ss",
    "m/d/yy h:mm": "mm/dd/YYYY hh:mm",
    "#,##0 ;(#,##0)": "#,##0 _$;-#,##0 _$",
    "#,##0 ;[Red](#,##0)": "#,##0 _$;[Red]-#,##0 _$",
    "#,##0.00;(#,##0.00)": "#,##0.00 _$;-#,##0.00 _$",
    "#,##0.00;[Red](#,##0.00)": "#,##0.00 _$;[Red]-#,##0.00 _$",
    "mmss.0": "mm:ss,0",
    "# ??/??": "# ??/??",
}

# file -> {category: reason}. Categories: "sheets", "cells", "formats", "merged",
# "refused" (we refuse a file the oracle reads), "accepted" (we read a file the
# oracle refuses).
STRICT = ("the oracle returns no sheets for Strict OOXML files; our sheet list and cells "
          "are checked by the unit tests instead")
KNOWN = {
    "apache__poi__sample.strict.xlsx": {"sheets": STRICT},
    "roo-rb__roo__strict.xlsx": {"sheets": STRICT},
    "ExcelDataReader__ExcelDataReader__Test_MergedCell.xlsx": {
        "sheets": "a Strict OOXML file (its relationship types are the strict ones): the oracle "
                  "returns no sheets; the merges are checked by the unit tests instead",
    },
    "apache__poi__60289.xlsx": {
        "cells": "the text holds the escape _x000d_ (lower-case hex): the oracle keeps it as written, "
                 "we undo it into a carriage return as spreadsheets show it",
    },
    "exceljs__exceljs__test-issue-877.xlsx": {
        "cells": "cell A1 has no value but a hyperlink; the oracle puts the link target into the value",
    },
    "apache__poi__style-alternate-content.xlsx": {
        "accepted": "the oracle fails on an mc:AlternateContent element in the styles part, "
                    "so there is nothing to compare our reading with",
    },
}

# Files of malformed/ and the message each must be refused with.
REFUSED = {
    "ExcelDataReader__ExcelDataReader__EmptyZipFile.xlsx": 'The part "xl/workbook.xml" is missing from the workbook',
    "apache__poi__clusterfuzz-testcase-minimized-POIXSSFFuzzer-4828727001088000.xlsx":
        "File is not a valid .xlsx workbook: Not a zip archive",
    "apache__poi__poc-xmlbomb.xlsx":
        'The part "xl/sharedStrings.xml" is invalid: a document type declaration is not allowed',
    "roo-rb__roo__type_openoffice.xlsx": "File is not a valid .xlsx workbook: it is an OpenDocument file",
    "tafia__calamine__pass_protected.xlsx": "File is password protected",
}


def run(xlsdump, *args):
    p = subprocess.run([xlsdump, *args], capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace").strip()


def same_value(kind, value, ours_kind, ours):
    if kind in ("number", "date"):
        if ours_kind != "number" or not isinstance(value, (int, float)):
            return False
        return math.isclose(float(value), float(ours), rel_tol=1e-12, abs_tol=1e-9)
    if kind == "bool":
        return ours_kind == "bool" and bool(value) == ours
    if kind == "error":
        return ours_kind == "error" and value == ours
    return ours_kind == "text" and value == ours


def compare(xlsdump, path, expected):
    """Differences by category: {category: [text, ...]}"""
    diffs = {}

    def add(cat, text):
        diffs.setdefault(cat, []).append(text)

    rc, out, err = run(xlsdump, "sheets", path)
    if "error" in expected:
        if rc == 0:
            add("accepted", "oracle: " + expected["error"])
        return diffs
    if rc != 0:
        add("refused", err)
        return diffs
    sheets = [line.split("\t", 2) for line in out.splitlines()]
    exp_sheets = expected.get("sheets", [])
    ours = [(s[2], "chartsheet" if s[1] == "chart" else s[1]) for s in sheets]
    theirs = [(s["name"], s["kind"]) for s in exp_sheets]
    if ours != theirs:
        add("sheets", f"ours {ours} oracle {theirs}")
    first = expected.get("first_sheet") or {}
    if not sheets or first.get("kind") != "worksheet":
        return diffs
    rc, out, err = run(xlsdump, "cells", path, "0")
    if rc != 0:
        add("refused", err)
        return diffs
    lines = out.splitlines()
    merged = json.loads(lines[-1])["merged"]
    cells = {}
    for line in lines[:-1]:
        r, c, kind, value, fmt, _ = json.loads(line)
        if kind == "blank" or (kind == "text" and value == ""):
            continue
        cells[(r, c)] = (kind, value, fmt)
    exp_cells = first.get("cells", [])
    seen = set()
    for r, c, kind, value, fmt in exp_cells:
        seen.add((r, c))
        got = cells.get((r, c))
        if got is None:
            add("cells", f"({r},{c}) missing, oracle {kind} {value!r}")
            continue
        if not same_value(kind, value, got[0], got[1]):
            add("cells", f"({r},{c}) ours {got[0]} {got[1]!r}, oracle {kind} {value!r}")
        if BUILTIN.get(fmt, fmt) != got[2]:
            add("formats", f"({r},{c}) ours {got[2]!r}, oracle {fmt!r}")
    if not first.get("truncated") and len(exp_cells) < 20000:
        for key in sorted(set(cells) - seen):
            add("cells", f"{key} only ours: {cells[key][0]} {cells[key][1]!r}")
    ours_merged = sorted([t, l, b, r] for t, b, l, r in merged)
    if ours_merged != sorted(first.get("merged", [])):
        add("merged", f"ours {ours_merged} oracle {first.get('merged')}")
    return diffs


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    verbose = "-v" in sys.argv[3:]
    failures = 0
    checked = 0
    for name in sorted(os.listdir(os.path.join(corpus, "xlsx"))):
        path = os.path.join(corpus, "xlsx", name)
        with open(os.path.join(corpus, "expected", name + ".openpyxl.json"), encoding="utf-8") as f:
            expected = json.load(f)
        diffs = compare(xlsdump, path, expected)
        checked += 1
        known = KNOWN.get(name, {})
        for cat, items in diffs.items():
            if cat in known:
                if verbose:
                    print(f"known  {name} {cat}: {known[cat]} ({len(items)} differences)")
                continue
            failures += 1
            print(f"FAIL   {name} {cat}: {len(items)} differences")
            for text in items[:8]:
                print("         " + text)
        for cat in known:
            if cat not in diffs:
                print(f"FAIL   {name} {cat}: listed as a known difference but none found")
                failures += 1
    for name in sorted(os.listdir(os.path.join(corpus, "malformed"))):
        rc, _, err = run(xlsdump, "sheets", os.path.join(corpus, "malformed", name))
        checked += 1
        want = REFUSED.get(name)
        if rc == 0 or err != want:
            failures += 1
            print(f"FAIL   malformed/{name}: status {rc}, message {err!r}, expected {want!r}")
    print(f"{checked - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
