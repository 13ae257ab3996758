"""Checks `xlsdump records` against the raw Workbook stream as an independent reader
(python3-olefile) extracts it: every line names the id and size found at its offset,
the offsets follow each other without gaps, and a refused file gives the engine's
message with exit status 1.

usage: records_dump.py XLSDUMP CORPUS_DIR
"""
import os
import subprocess
import sys

import olefile

FILES = ["poi__testArraysAndTables.xls", "poi__WithHyperlink.xls", "poi__StringContinueRecords.xls",
         "phpss__chartsheet.xls"]


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    failures = []
    for name in FILES:
        path = os.path.join(corpus, "files", name)
        raw = olefile.OleFileIO(path).openstream("Workbook").read()
        run = subprocess.run([xlsdump, "records", path], capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            failures.append(f"{name}: exit {run.returncode} {run.stderr.strip()}")
            continue
        expected_offset = 0
        classes = set()
        for line in run.stdout.splitlines():
            offset, rid, size, cls = line.split("\t")
            offset, rid, size = int(offset), int(rid, 16), int(size)
            classes.add(cls)
            if offset != expected_offset:
                failures.append(f"{name}: record at {offset}, expected {expected_offset}")
                break
            raw_id = raw[offset] | raw[offset + 1] << 8
            raw_size = raw[offset + 2] | raw[offset + 3] << 8
            if (raw_id, raw_size) != (rid, size):
                failures.append(f"{name}: at {offset} stream has {raw_id:04x}/{raw_size}, dump says {rid:04x}/{size}")
                break
            expected_offset = offset + 4 + size
        # Everything up to the end (or trailing zero padding) was shown.
        if raw[expected_offset:].strip(b"\0") and len(raw) - expected_offset >= 4:
            failures.append(f"{name}: dump stops at {expected_offset} of {len(raw)}")
        if "TBOFRecord" not in classes or "TEOFRecord" not in classes:
            failures.append(f"{name}: record classes missing in {sorted(classes)[:8]}")
    run = subprocess.run([xlsdump, "records", os.path.join(corpus, "files", "poi__xor-encryption-abc.xls")],
                         capture_output=True, text=True, timeout=60)
    if (run.returncode, run.stderr.strip()) != (1, "File is password protected"):
        failures.append(f"password file: {run.returncode} {run.stderr.strip()!r}")
    for f in failures:
        print(f)
    print(f"{len(FILES) + 1} files checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
