#!/usr/bin/env python3
"""Every loadable .xls of the shared corpus, saved as .xlsx by an office suite
(tests/fixtures/xlsx-from-xls, written by convert_corpus.sh), imports into the same grid
text as the .xls itself: `xlsdump grid` of both, cell by cell, with the merges, the grid's
size, the print orientation and the pictures (cell and kind exactly; the size within a
few pixels, since the conversion rounds column widths and anchor offsets); and
`xlsdump formulas` of both, cell by cell, sheet names compared without their quotes.

Usage: cross_format.py XLSDUMP CORPUS_DIR CONVERTED_DIR [-v]

The conversion itself changes a few things; KNOWN lists them per file with the reason.
"""
import json
import os
import re
import subprocess
import sys

# file -> reason; the differences of these files are printed with -v but do not fail.
DATE14 = ("the conversion writes the built-in short date format as the explicit code "
          "[$-409]m/d/yyyy (month and day without leading zeros); the .xls keeps the built-in "
          "id, which this program renders from the locale's short date (mm/dd/YYYY)")
RECALC = "formula results recalculated by the office suite during the conversion"
TODAY = "TODAY()/NOW() formulas recalculated on the day of the conversion"
PICTURE_BLOCK = ("the conversion rounds column widths and anchor offsets: one picture's end "
                 "falls a row earlier, so its merged block spans a row less")
NO_SETUP = ("the .xls has no page setup record, so its print options read as 0, which the .xls "
            "import takes for landscape; the conversion writes an explicit portrait page setup")
KNOWN = {
    "poi__28774.xlsx": PICTURE_BLOCK,
    "edr__Test_Issue_11573_BlankValues.xlsx": "the conversion moves the picture's anchor offsets inside "
                                              "a wide column: 6 pixels of 126 at the sheet's 75% zoom",
    "calamine__biff5-rich-text-string.xlsx": NO_SETUP,
    "phpss__sample.xlsx": NO_SETUP,
    "poi__WithEmbeddedObjects.xlsx": "embedded OLE objects: the .xls import places their preview "
                                     "pictures; the conversion keeps them as OLE objects with a legacy "
                                     "drawing, which the .xlsx reader does not place",
    "calamine__merged_range.xlsx": "the conversion drops the sheet's last row, which holds no cell "
                                   "(the .xls's sheet extent includes it)",
    "phpss__chartsheet.xlsx": RECALC + " (random numbers)",
    "poi__44958_1.xlsx": RECALC,
    "poi__WrongFormulaRecordType.xlsx": "formula records of a wrong type: this reader shows no value, "
                                        "the office suite recalculates them",
    "poi__StringContinueRecords.xlsx": TODAY,
    "poi__external_image.xlsx": TODAY,
    "poi__12561-1.xlsx": DATE14,
    "poi__1900DateWindowing.xlsx": DATE14,
    "poi__1904DateWindowing.xlsx": DATE14,
    "poi__DateFormats.xlsx": DATE14,
    "poi__SimpleChart.xlsx": DATE14,
    "readxl__clippy.xlsx": DATE14,
    "readxl__types.xlsx": DATE14,
    "readxl__dates-1904.xlsx": "the conversion writes the built-in formats d-mmm and m/d/yy h:mm as "
                               "explicit codes without leading zeros",
    "poi__54686_fraction_formats.xlsx": "the conversion rewrites the fraction number formats into codes "
                                        "of its own (and some into General)",
    "poi__styles-3563.xlsx": "the conversion writes numbers with 15 significant digits "
                             "(-37.733 for -37.7329999999999...)",
}


# file -> reason for the formula texts the conversion changes.
KNOWN_FORMULAS = {
    "readxl__types.xlsx": "the office suite has no Boolean cells: it writes Boolean constants as the "
                          "formulas TRUE() and FALSE()",
    "edr__Test_Issue_11573_BlankValues.xlsx": "the conversion writes the constants TRUE and FALSE in formulas "
                                              "as the functions TRUE() and FALSE()",
    "poi__44958_1.xlsx": "the conversion writes the data table as an ordinary formula TABLE(...) of its own",
    "poi__testArraysAndTables.xlsx": "an array formula's text is stored in its first cell only (the .xls "
                                     "shows it in every cell of the range); the data table as above",
    "poi__31749.xlsx": "references to deleted sheets: the conversion writes #REF! without the cell part",
    "poi__StringContinueRecords.xlsx": "the conversion writes the constants TRUE and FALSE in formulas "
                                       "as the functions TRUE() and FALSE()",
    "poi__WrongFormulaRecordType.xlsx": "formula records of a wrong type: this reader shows none, the "
                                        "office suite writes their formulas",
}
QUOTED_SHEET = re.compile(r"'((?:[^']|'')*)'!")


def formulas(xlsdump, path):
    p = subprocess.run([xlsdump, "formulas", path], capture_output=True, timeout=120)
    if p.returncode != 0:
        return {}
    out = {}
    for line in p.stdout.decode("utf-8").splitlines():
        cell = json.loads(line)
        text = cell[2] if cell[2] is not None else "(none)"
        # Sheet names lose their quotes outside the formula's string constants only.
        parts = re.split(r'("(?:[^"]|"")*")', text)
        out[(cell[0], cell[1])] = "".join(
            part if i % 2 else QUOTED_SHEET.sub(lambda m: m.group(1).replace("''", "'") + "!", part)
            for i, part in enumerate(parts))
    return out


def grid(xlsdump, path):
    p = subprocess.run([xlsdump, "grid", path], capture_output=True, timeout=120)
    if p.returncode != 0:
        return None, p.stderr.decode("utf-8", "replace").strip()
    lines = p.stdout.decode("utf-8").splitlines()
    cells = {}
    for line in lines[:-1]:
        r, c, text = json.loads(line)
        cells[(r, c)] = text
    tail = json.loads(lines[-1])
    return (cells, sorted(map(tuple, tail["merged"])), tail["rows"], tail["cols"],
            tail.get("orientation"), sorted(map(tuple, tail["pictures"]))), None


def same_pictures(a, b, slack=4):
    return len(a) == len(b) and all(
        p[:3] == q[:3] and abs(p[3] - q[3]) <= slack and abs(p[4] - q[4]) <= slack for p, q in zip(a, b))


def main():
    xlsdump, corpus, converted = sys.argv[1:4]
    verbose = "-v" in sys.argv[4:]
    failures = checked = 0
    for name in sorted(os.listdir(converted)):
        if not name.endswith(".xlsx"):
            continue
        xls = os.path.join(corpus, "files", name[:-1])
        a, err_a = grid(xlsdump, xls)
        b, err_b = grid(xlsdump, os.path.join(converted, name))
        checked += 1
        diffs = []
        if a is None or b is None:
            diffs.append(f"refused: .xls {err_a!r}, .xlsx {err_b!r}")
        else:
            for key in sorted(set(a[0]) | set(b[0])):
                if a[0].get(key, "") != b[0].get(key, ""):
                    diffs.append(f"cell {key}: .xls {a[0].get(key, '')!r}, .xlsx {b[0].get(key, '')!r}")
            if a[1] != b[1]:
                diffs.append(f"merged: .xls {a[1]}, .xlsx {b[1]}")
            if a[2:4] != b[2:4]:
                diffs.append(f"size: .xls {a[2:4]}, .xlsx {b[2:4]}")
            if a[4] != b[4]:
                diffs.append(f"orientation: .xls {a[4]}, .xlsx {b[4]}")
            if not same_pictures(a[5], b[5]):
                diffs.append(f"pictures: .xls {a[5]}, .xlsx {b[5]}")
        fa, fb = formulas(xlsdump, xls), formulas(xlsdump, os.path.join(converted, name))
        fdiffs = [f"formula {key}: .xls {fa.get(key)!r}, .xlsx {fb.get(key)!r}"
                  for key in sorted(set(fa) | set(fb)) if fa.get(key) != fb.get(key)]
        if fdiffs and name in KNOWN_FORMULAS:
            if verbose:
                print(f"known  {name}: {KNOWN_FORMULAS[name]} ({len(fdiffs)} formula differences)")
        elif fdiffs:
            failures += 1
            print(f"FAIL   {name}: {len(fdiffs)} formula differences")
            for d in fdiffs[:6]:
                print("         " + d[:300])
        if not diffs:
            continue
        if name in KNOWN:
            if verbose:
                print(f"known  {name}: {KNOWN[name]} ({len(diffs)} differences)")
            continue
        failures += 1
        print(f"FAIL   {name}: {len(diffs)} differences")
        for d in diffs[:6]:
            print("         " + d[:300])
    for name in list(KNOWN) + list(KNOWN_FORMULAS):
        if not os.path.exists(os.path.join(converted, name)):
            print(f"FAIL   {name}: listed but not converted")
            failures += 1
    print(f"{checked - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
