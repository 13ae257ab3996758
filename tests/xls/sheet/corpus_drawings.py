#!/usr/bin/python3
"""Compares `xlsdump notes|pictures|links` on the first sheet of every corpus workbook
with the reference reads: POI (oracle/drawing_objects.poi.jsonl: comments, pictures
with their data and client anchors, hyperlinks) and xlrd (the corpus's xlrd comments,
oracle/hyperlinks.xlrd.jsonl). Differences listed in corpus_drawings_known.tsv (with
the reason) are accepted; any other difference fails. Every workbook that POI or xlrd
reads and this system loads must give them without failing.

usage: corpus_drawings.py XLSDUMP CORPUS_DIR [--report]
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
POI_KINDS = {"URL": "hl_URL", "EMAIL": "hl_URL", "FILE": "hl_LocalFile", "DOCUMENT": "hl_CurrentWorkbook"}
XLRD_KINDS = {"url": "hl_URL", "local file": "hl_LocalFile", "unc": "hl_UNC", "workbook": "hl_CurrentWorkbook"}
POI_EXT = {"jpeg": "jpeg", "png": "png", "emf": "emf", "wmf": "wmf", "dib": "bmp", "pict": "pict"}


def lines(xlsdump, cmd, path, index):
    p = subprocess.run([xlsdump, cmd, path, index], capture_output=True, timeout=60)
    if p.returncode != 0:
        return None, p.stderr.decode("utf-8", "replace").strip()
    return [json.loads(l) for l in p.stdout.decode("utf-8").splitlines()], None


def first_worksheet(xlsdump, path):
    p = subprocess.run([xlsdump, "sheets", path], capture_output=True, timeout=60)
    if p.returncode != 0:
        return None, p.stderr.decode("utf-8", "replace").strip()
    for line in p.stdout.decode("utf-8").splitlines():
        parts = line.split("\t")
        if len(parts) > 1 and parts[1] == "worksheet":
            return parts[0], None
    return "", None


def jsonl(name):
    with open(os.path.join(HERE, "oracle", name), encoding="utf-8") as f:
        return {d["file"]: d for d in map(json.loads, f)}


def compare_seq(kind, ours, ref, diffs):
    for i in range(max(len(ours), len(ref))):
        o = ours[i] if i < len(ours) else None
        r = ref[i] if i < len(ref) else None
        if o != r:
            diffs.append((kind, str(i), "ours %r ref %r" % (o, r)))


def main():
    xlsdump, corpus = sys.argv[1], sys.argv[2]
    report = "--report" in sys.argv
    known = set()
    with open(os.path.join(HERE, "corpus_drawings_known.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            known.add(tuple(line.rstrip("\n").split("\t")[:4]))
    poi = jsonl("drawing_objects.poi.jsonl")
    xl = jsonl("hyperlinks.xlrd.jsonl")
    unexplained = compared = 0
    for name in sorted(os.listdir(os.path.join(corpus, "files"))):
        path = os.path.join(corpus, "files", name)
        p, x = poi.get(name, {}), xl.get(name, {})
        xc = None
        xp = os.path.join(corpus, "expected", name + ".xlrd.json")
        if os.path.exists(xp):
            d = json.load(open(xp, encoding="utf-8"))
            if d.get("loads") and "first_sheet" in d:
                xc = d["first_sheet"].get("comments", [])
        index, _ = first_worksheet(xlsdump, path)
        diffs = []
        # Which workbooks load at all is the cell comparison's business (corpus_cells.py);
        # here a workbook that loads must also give its drawn objects.
        if index == "0":
            notes, e1 = lines(xlsdump, "notes", path, index)
            pics, e2 = lines(xlsdump, "pictures", path, index)
            links, e3 = lines(xlsdump, "links", path, index)
            if e1 or e2 or e3:
                diffs.append(("*", "refused", e1 or e2 or e3))
            else:
                compared += 1
                if p and "error" not in p:
                    compare_seq("poi-notes", notes, p["notes"], diffs)
                    ours = [[t, [a, b, c, d], n, h] for _, t, a, b, c, d, n, h in pics]
                    ref = [[POI_EXT.get(e, e), a if a is not None else [0, 0, 0, 0], n if n is not None else 0,
                            h if h is not None else ""] for e, a, n, h in p["pictures"]]
                    compare_seq("poi-pictures", ours, ref, diffs)
                    ours = [[a, b, c, d, k, t, ds, m] for a, b, c, d, k, t, ds, m in links]
                    ref = [[a, b, c, d, POI_KINDS.get(k, k), t or "" if k != "DOCUMENT" else "", ds or "", m or ""]
                           for a, b, c, d, k, t, ds, m in p["links"]]
                    compare_seq("poi-links", ours, ref, diffs)
                if xc is not None:
                    compare_seq("xlrd-notes", notes, [[c["row"], c["col"], c["text"]] for c in xc], diffs)
                if x and "error" not in x:
                    ref = [[a, b, c, d, XLRD_KINDS.get(k, k), t or "", ds or "", m or ""]
                           for a, b, c, d, k, t, ds, m in x["links"]]
                    compare_seq("xlrd-links", links, ref, diffs)
        for kind, where, detail in diffs:
            entry = (name, kind, where)
            if any(k[:3] == entry for k in known):
                if report:
                    print("known\t%s\t%s\t%s\t%s" % (name, kind, where, detail))
                continue
            unexplained += 1
            print("UNEXPLAINED\t%s\t%s\t%s\t%s" % (name, kind, where, detail))
    print("%d first sheets compared, %d unexplained differences" % (compared, unexplained))
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
