#!/usr/bin/env python3
"""Every contact export of the CSV corpus read by `xlsdump csv`, compared with the
record of Python's csv module (expected/*.csv.json): encoding, delimiter, header,
number of records and their field counts.

Usage: corpus_compare.py XLSDUMP CORPUS_DIR [-v]
"""
import json
import os
import subprocess
import sys

# Encoding names of the record and ours that mean the same reading.
SAME_ENCODING = {
    "ascii": "utf-8",
    "utf-8": "utf-8",
    "utf-8-sig": "utf-8-bom",
    "utf-16": "utf-16le",
    "utf-16-le": "utf-16le",
    "utf-16-be": "utf-16be",
    "cp1252": "windows-1252",
}

# file -> {field: reason}
KNOWN = {
    "mozilla__releases-comm-central__shiftjis_addressbook.csv": {
        "encoding": "Shift_JIS without a byte order mark: our rule reads text that is not UTF-8 as "
                    "Windows-1252 (what a French spreadsheet writes); guessing among Asian code pages "
                    "is left out",
    },
}


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    verbose = "-v" in sys.argv[3:]
    failures = checked = 0
    for name in sorted(os.listdir(os.path.join(corpus, "csv"))):
        with open(os.path.join(corpus, "expected", name + ".csv.json"), encoding="utf-8") as f:
            exp = json.load(f)
        p = subprocess.run([xlsdump, "csv", os.path.join(corpus, "csv", name)], capture_output=True, timeout=60)
        checked += 1
        if p.returncode != 0:
            failures += 1
            print(f"FAIL   {name}: refused: {p.stderr.decode(errors='replace').strip()}")
            continue
        lines = p.stdout.decode("utf-8").splitlines()
        info = json.loads(lines[0])
        rows = [json.loads(line) for line in lines[1:]]
        data = rows[1:] if exp["has_header"] else rows
        got = {
            "encoding": info["encoding"],
            "delimiter": info["delimiter"],
            "header": rows[0] if rows and exp["has_header"] else None,
            "records": len(rows) - (1 if exp["has_header"] else 0),
            "fields": [min(len(r) for r in data or rows), max(len(r) for r in data or rows)],
        }
        want = {
            "encoding": SAME_ENCODING.get(exp["encoding"], exp["encoding"]),
            "delimiter": exp["delimiter"],
            "header": exp["header"] if exp["has_header"] else None,
            "records": exp["records"],
            "fields": [exp["fields_per_record"]["min"], exp["fields_per_record"]["max"]],
        }
        known = KNOWN.get(name, {})
        for key in want:
            if got[key] == want[key]:
                if key in known:
                    failures += 1
                    print(f"FAIL   {name} {key}: listed as a known difference but none found")
                continue
            if key in known:
                if verbose:
                    print(f"known  {name} {key}: ours {got[key]!r}, record {want[key]!r}: {known[key]}")
                continue
            failures += 1
            print(f"FAIL   {name} {key}: ours {str(got[key])[:200]}, record {str(want[key])[:200]}")
    print(f"{checked - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
