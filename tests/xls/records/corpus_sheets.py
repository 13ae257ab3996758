"""Loads every workbook of the shared corpus with `xlsdump sheets` and checks the outcome:
the sheet names in workbook order (against the reference reads), the sheet kinds
(against the manifest's BOF census), or the refusal message on standard error with
exit status 1.

usage: corpus_sheets.py XLSDUMP CORPUS_DIR
"""
import csv
import json
import os
import re
import subprocess
import sys

# Damaged files whose outcome follows the engine's error rules rather than a reference
# reader: None means the load succeeds, a text is the exact refusal.
TOLERANCE = {
    "edr__Test_git_issue_477_sst_wrong_count.xls": "Error reading record",  # SST count > strings
    "poi__clusterfuzz-testcase-minimized-POIHSSFFuzzer-4657005060816896.xls": None,
    "xlrd__corrupted_error.xls": None,
    # An .xlsx package renamed .xls: xlsdump recognises packages by content and reads it.
    "poi__SampleSS.xlsx-renamed.xls": None,
}


def reference_names(corpus, name):
    # The Java reader lists every sheet; the Python one omits charts and macro sheets
    # and is used only where the Java reader gave up.
    for reader in ("poi", "xlrd"):
        path = os.path.join(corpus, "expected", f"{name}.{reader}.json")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                ref = json.load(f)
            if ref.get("loads") and ref.get("sheet_names") is not None:
                return ref["sheet_names"]
    return None


def kind_census(outcome):
    counts = {"worksheet": 0, "chart": 0, "other": 0}
    m = re.match(r"load: ([^;]*)", outcome)
    for part in m.group(1).split(","):
        n, kind = part.split()
        counts[{"worksheet": "worksheet", "chart": "chart"}.get(kind, "other")] += int(n)
    return counts


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    failures = []
    checked = 0
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    for row in rows:
        name, outcome = row["file"], row["expected_outcome"]
        path = os.path.join(corpus, "files", name)
        run = subprocess.run([xlsdump, "sheets", path], capture_output=True, timeout=120)
        out = run.stdout.decode("utf-8")
        err = run.stderr.decode("utf-8").strip()
        checked += 1
        if run.returncode not in (0, 1):
            failures.append(f"{name}: exit status {run.returncode} {err[:200]}")
            continue
        if name in TOLERANCE:
            want = TOLERANCE[name]
            if want is None and run.returncode != 0:
                failures.append(f"{name}: refused with {err!r}, expected a load")
                continue
            if want is not None:
                if (run.returncode, err) != (1, want):
                    failures.append(f"{name}: got {run.returncode} {err!r}, expected {want!r}")
                continue
        elif outcome.startswith("refuse:"):
            m = re.search(r'-> "(.*?)"(?: NOTE| \(|$)', outcome)
            if run.returncode != 1:
                failures.append(f"{name}: loaded, expected a refusal")
            elif m and err != m.group(1):
                failures.append(f"{name}: refused with {err!r}, expected {m.group(1)!r}")
            elif not err:
                failures.append(f"{name}: refused without a message")
            continue
        elif run.returncode != 0:
            failures.append(f"{name}: refused with {err!r}, expected a load")
            continue
        lines = [l.split("\t") for l in out.splitlines()]
        names = [l[2] for l in lines]
        kinds = [l[1] for l in lines]
        ref = reference_names(corpus, name)
        if ref is not None and names != ref:
            failures.append(f"{name}: sheets {names} differ from the reference {ref}")
        if outcome.startswith("load:"):
            census = kind_census(outcome)
            got = {k: kinds.count(k) for k in census}
            if got != census:
                failures.append(f"{name}: sheet kinds {got}, manifest says {census}")
        if [int(l[0]) for l in lines] != list(range(len(lines))):
            failures.append(f"{name}: indexes not numbered from 0")
    for line in failures:
        print(line)
    print(f"{checked} files checked, {len(failures)} failures")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
