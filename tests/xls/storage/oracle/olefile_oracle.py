#!/usr/bin/python3
"""Checks the compound file reader and writer against python3-olefile over a folder of
workbooks: olefile_oracle.py OLE2_REWRITE XLSDUMP CORPUS_FILES WORK_DIR

For every file:
- listed in MANIFEST.tsv as a damaged compound file: both tools refuse it with
  'Error reading Excel records. File invalid' (olefile tolerates some of these);
- otherwise damaged so that olefile cannot open it: our tools end normally (noted);
- not a container for olefile: both tools fail with 'The file "" is invalid';
- otherwise `xlsdump streams` lists the same streams with the same sizes as olefile;
- with a "Workbook" stream: it is read to its end and its length is olefile's; the copy
  prepared for writing opens in olefile, keeps every other stream byte for byte and holds
  a "Workbook" stream of 4096 zero bytes;
- without one: selecting it fails with 'The file "" is invalid'.
Then containers built in memory with 512- and 4096-byte sectors are checked the same way,
their streams against the content they were built from.
"""
import os
import subprocess
import sys

import olefile

INVALID = 'The file "" is invalid'
DAMAGED = "Error reading Excel records. File invalid"


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=60)


def streams_of(ole):
    """(name, size) of every stream, by path."""
    return {"/".join(p): ole.get_size("/".join(p)) for p in ole.listdir(streams=True, storages=False)}


def main():
    rewrite, xlsdump, corpus, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    damaged = set()
    with open(os.path.join(os.path.dirname(os.path.abspath(corpus)), "MANIFEST.tsv"), encoding="utf-8") as f:
        for row in f.read().splitlines()[1:]:
            cols = row.split("\t")
            if len(cols) > 5 and cols[5].startswith("refuse: damaged compound file"):
                damaged.add(cols[0])
    failures = []
    checked = rewritten = 0

    def fail(name, why):
        failures.append("%s: %s" % (name, why))

    samples = []
    for shift in (9, 12):
        path = os.path.join(work, "sample-%d.cfb" % shift)
        r = run([rewrite, "--sample", str(shift), path])
        if r.returncode != 0:
            fail(path, "cannot build the sample: %s" % r.stderr)
            continue
        ole = olefile.OleFileIO(path)
        if ole.sectorsize != 1 << shift:
            fail(path, "olefile sees %d-byte sectors" % ole.sectorsize)
        for k, (stream, size) in enumerate((("Workbook", 5000), ("Small", 100), ("Big", 9000))):
            if ole.openstream(stream).read() != bytes((i * 7 + k + 1) % 256 for i in range(size)):
                fail(path, "olefile reads another %s" % stream)
        samples.append(path)

    for path in sorted(os.path.join(corpus, n) for n in os.listdir(corpus)) + samples:
        name = os.path.basename(path)
        out = os.path.join(work, name + ".rewritten")
        checked += 1
        r = run([rewrite, path, out])
        listing = run([xlsdump, "streams", path])
        if name in damaged:
            for tool, res in (("ole2_rewrite", r), ("xlsdump", listing)):
                if res.returncode != 1 or res.stderr.strip() != DAMAGED:
                    fail(name, "%s does not refuse a damaged container: %r" % (tool, res.stderr))
            continue
        if not olefile.isOleFile(path):
            for tool, res in (("ole2_rewrite", r), ("xlsdump", listing)):
                if res.returncode != 1 or res.stderr.strip() != INVALID:
                    fail(name, "%s accepts a file olefile rejects: %r" % (tool, res.stderr))
            continue

        try:
            ole = olefile.OleFileIO(path)
        except Exception as e:  # damaged container: olefile is no oracle for it
            if r.returncode not in (0, 1) or listing.returncode not in (0, 1):
                fail(name, "crash on a damaged container")
            print("NOTE %s: olefile rejects it (%s); ours: %s" %
                  (name, e, (r.stdout or r.stderr).strip()))
            continue
        expected = streams_of(ole)
        if listing.returncode != 0:
            fail(name, "xlsdump streams failed: %s" % listing.stderr.strip())
        else:
            ours = {}
            for line in listing.stdout.splitlines():
                n, size = line.split("\t")
                ours.setdefault(n, []).append(int(size))
            theirs = {}
            for p, size in expected.items():
                theirs.setdefault(p.split("/")[-1], []).append(size)
            if {k: sorted(v) for k, v in ours.items()} != {k: sorted(v) for k, v in theirs.items()}:
                fail(name, "stream list differs: %s vs %s" % (ours, theirs))

        workbook = [p for p in expected if p.lower() == "workbook"]
        if not workbook:
            if r.returncode != 1 or r.stderr.strip() != INVALID:
                fail(name, "selecting a missing Workbook gave %r" % r.stderr)
            continue
        if r.returncode != 0:
            fail(name, "reader failed: %s" % r.stderr.strip())
            continue
        length, read = map(int, r.stdout.split())
        if length != expected[workbook[0]] or read != length:
            fail(name, "Workbook length %d, read %d, olefile %d" % (length, read, expected[workbook[0]]))

        try:
            copy = olefile.OleFileIO(out)
        except Exception as e:  # olefile reports damage with several exception types
            fail(name, "olefile cannot open the rewritten copy: %s" % e)
            continue
        got = streams_of(copy)
        if sorted(got) != sorted(expected):
            fail(name, "rewritten stream list %s vs %s" % (sorted(got), sorted(expected)))
            continue
        for p in expected:
            data = copy.openstream(p).read()
            if p == workbook[0]:
                if data != bytes(4096):
                    fail(name, "rewritten Workbook is not 4096 zero bytes (%d bytes)" % len(data))
            elif data != ole.openstream(p).read():
                fail(name, "stream %s changed in the rewritten copy" % p)
        rewritten += 1

    print("%d files checked, %d rewritten copies verified" % (checked, rewritten))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
