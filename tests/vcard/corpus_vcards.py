#!/usr/bin/env python3
"""Reads every file of the shared vCard collection with vcfdump and compares names,
organisations, phones with their types, e-mails, addresses, birthdays and notes with
the reading of an independent parser (expected/<file>.vobject.json).

Every difference must be listed in KNOWN below with its reason; a listed difference
that no longer occurs fails too, so the table stays true. Files the independent parser
rejects must still load (status 0, the number of cards of MANIFEST.tsv).

usage: corpus_vcards.py VCFDUMP VCARDS_DIR
"""
import csv
import json
import os
import re
import subprocess
import sys

# (file, card index, field) -> reason. Field is one of fn, n, org, tel, email, adr,
# bday, note.
KNOWN = {
    ("mangstadt__ez-vcard__John_Doe_GMAIL.vcf", 0, "fn"):
        "the reference cuts FN at its first comma; the file's FN is 'Mr. John Richter, James Doe Sr.'",
    ("mangstadt__ez-vcard__John_Doe_IPHONE.vcf", 0, "adr"):
        "street 'Silicon Alley 5,' ends in an unescaped comma; the reference reads a list and drops the "
        "empty item, this reader keeps the text as written",
    ("mangstadt__ez-vcard__John_Doe_MS_OUTLOOK.vcf", 0, "adr"):
        "same street 'Silicon Alley 5,' as the iPhone card",
    ("mangstadt__ez-vcard__John_Doe_MS_OUTLOOK.vcf", 0, "note"):
        "the reference cuts the 2.1 NOTE at its first unescaped comma",
    ("mangstadt__ez-vcard__outlook-2003.vcf", 0, "org"):
        "ORG:Company, The;TheDepartment: the reference splits the organisation name at its comma",
    ("KDE__kcontacts__vcard5.vcf", 0, "fn"):
        "the reference cuts FN 'Mustermann, Heiko' at its comma",
    ("KDE__kcontacts__vcard5.vcf", 0, "note"):
        "the reference cuts NOTE at its first unescaped comma",
    ("KDE__kcontacts__vcard10.vcf", 2, "note"):
        "the reference cuts the 2.1 NOTE at its first comma",
    ("KDE__kcontacts__vcard10.vcf", 3, "note"):
        "the reference cuts the quoted-printable NOTE at its first comma",
    ("KDE__kcontacts__vcard10.vcf", 4, "note"):
        "the reference cuts the quoted-printable NOTE at its first comma",
    ("CyanogenMod__android_frameworks_opt_vcard__v21_complicated.vcf", 0, "note"):
        "the reference cuts the NOTE at its first comma (the RFC 2045 example runs on after it)",
}

# Files the independent parser refuses; each must load here. file -> reason.
REJECTED = {
    "mangstadt__ez-vcard__John_Doe_ANDROID.vcf":
        "a base64 photo whose length is one more than a multiple of four; the reference refuses the file, "
        "this reader decodes the whole bytes (876 bytes of JPEG) and reads all 6 cards",
    "mangstadt__ez-vcard__John_Doe_LOTUS_NOTES.vcf":
        "the reference refuses the card's PROFILE:VCard line (an RFC 2425 header); it is ignored here",
    "FolkerKinzel__VCards__AnsiIssue.vcf":
        "'ADR;HOME;PREF;:' has an empty parameter, which the reference refuses; it is skipped here",
    "CyanogenMod__android_frameworks_opt_vcard__v21_invalid_comment_line.vcf":
        "a '#' comment line without a colon: no property, skipped here",
    "GNOME__evolution-data-server__11.vcf":
        "'TAIL;PARAM=value;:' has an empty parameter; skipped here",
    "FolkerKinzel__VCards__Cropped_2_1.vcf":
        "the reference fails to decode the text; here the card loads, and its NOTE ends where a "
        "quoted-printable soft line break is followed by a blank line (the file was cut there)",
    "KDE__kcontacts__vcard4.vcf":
        "a line 'FN' without a colon, no property; the card has no VERSION and reads as 3.0",
}

PHONE_WORDS = {"TEXT": "TEXT", "MSG": "TEXT", "VOICE": "VOICE", "FAX": "FAX", "CELL": "CELL",
               "VIDEO": "VIDEO", "PAGER": "PAGER", "TEXTPHONE": "TEXTPHONE"}


def phone_types(types):
    words = set()
    for t in types:
        for w in t.split(","):
            w = w.strip().upper()
            if w in PHONE_WORDS:
                words.add(PHONE_WORDS[w])
    return sorted(words)


def norm_date(text):
    """The reference's raw BDAY text as YYYY-MM-DD, or "" when it is no valid date."""
    if not text:
        return ""
    text = text.strip()
    m = re.match(r"^(\d{4})-?(\d{2})-?(\d{2})(?:[Tt ].*)?$", text) or re.match(r"^--(\d{2})-?(\d{2})$", text)
    if not m:
        return ""
    if len(m.groups()) == 2:
        y, mo, d = 1604, int(m.group(1)), int(m.group(2))
    else:
        y, mo, d = (int(g) for g in m.groups())
    import calendar
    if not (1 <= mo <= 12) or not (1 <= d <= calendar.monthrange(y, mo)[1]):
        return ""
    return "%04d-%02d-%02d" % (y, mo, d)


def norm_note(text):
    if text is None:
        return ""
    return text.replace("\r\n", "\n").replace("\r", "\n").rstrip("\n")


def text(value):
    """A reference value as one text: list components are joined with commas."""
    if value is None:
        return ""
    if isinstance(value, list):
        return ",".join(v.strip() for v in value)
    return value.strip()


def reference_fields(card):
    n = card.get("n") or {}
    return {
        "fn": text(card.get("fn")),
        "n": [text(n.get(k)) for k in ("family", "given", "additional", "prefix", "suffix")],
        "org": ", ".join(text(o) for o in card.get("org") or [] if text(o)),
        "tel": [(re.sub(r"^tel:", "", t["value"].strip(), flags=re.I), phone_types(t["types"])) for t in card["tel"]],
        "email": [e["value"].strip() for e in card["email"]],
        "adr": [[text(a[k]) for k in ("box", "extended", "street", "locality", "region", "code", "country")]
                for a in card["adr"]],
        "bday": norm_date(card.get("bday")),
        "note": norm_note(card.get("note")),
    }


def our_fields(card):
    return {
        "fn": card["fn"],
        "n": card["n"],
        "org": card["org"],
        "tel": [(t["number"], sorted(t["types"])) for t in card["tels"]],
        "email": [e["address"] for e in card["emails"]],
        "adr": [[a["pobox"], a["extended"], a["street"], a["city"], a["region"], a["code"], a["country"]]
                for a in card["adrs"]],
        "bday": card["bday"],
        "note": card["note"],
    }


def main():
    vcfdump, root = sys.argv[1], sys.argv[2]
    with open(os.path.join(root, "MANIFEST.tsv"), encoding="utf-8") as f:
        manifest = list(csv.DictReader(f, delimiter="\t"))
    failures = []
    seen_known = set()
    compared = 0
    for row in manifest:
        rel = row["file"]
        name = os.path.basename(rel)
        run = subprocess.run([vcfdump, os.path.join(root, rel)], capture_output=True)
        if run.returncode != 0:
            failures.append("%s: vcfdump status %d: %s" % (rel, run.returncode, run.stderr.decode(errors="replace")))
            continue
        ours = [json.loads(line) for line in run.stdout.decode("utf-8").splitlines()]
        if len(ours) != int(row["cards"]):
            failures.append("%s: %d cards read, %s in the file" % (rel, len(ours), row["cards"]))
        with open(os.path.join(root, "expected", name + ".vobject.json"), encoding="utf-8") as f:
            reference = json.load(f)
        if isinstance(reference, dict):
            if name not in REJECTED:
                failures.append("%s: the reference rejects it (%s); list the reason in REJECTED" % (rel, reference["error"]))
            continue
        if name in REJECTED:
            failures.append("%s: listed in REJECTED but the reference reads it" % rel)
        if len(reference) != len(ours):
            failures.append("%s: %d cards here, %d in the reference" % (rel, len(ours), len(reference)))
            continue
        for i, (mine, theirs) in enumerate(zip(ours, reference)):
            a, b = our_fields(mine), reference_fields(theirs)
            for field in a:
                compared += 1
                key = (name, i, field)
                if a[field] == b[field]:
                    if key in KNOWN:
                        failures.append("%s card %d %s: listed in KNOWN but equal now" % (rel, i, field))
                    continue
                if key in KNOWN:
                    seen_known.add(key)
                    continue
                failures.append("%s card %d %s:\n    here:      %r\n    reference: %r" % (rel, i, field, a[field], b[field]))
    for key in KNOWN:
        if key not in seen_known and not any(key[0] in f and "equal now" in f for f in failures):
            if not any(os.path.basename(r["file"]) == key[0] for r in manifest):
                failures.append("KNOWN names a file that is not in the collection: %s" % key[0])
    for f in failures:
        print(f)
    print("%d files, %d fields compared, %d known differences, %d failures"
          % (len(manifest), compared, len(KNOWN), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
