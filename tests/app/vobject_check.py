#!/usr/bin/python3
"""Reads a vCard file with python3-vobject, an independent parser, and compares every
card with the expected contacts of a JSON file.

usage: vobject_check.py FILE.vcf EXPECTED.json
EXPECTED.json: a list of {"family", "given", "prefix", "org", "title",
"phones": [[number, type], ...], "email", "street", "code", "city"}.
"""
import json
import sys

import vobject


def types_of(prop):
    # 3.0/4.0 give TYPE=CELL; 2.1 gives a bare CELL parameter.
    found = [t.upper() for t in prop.params.get("TYPE", [])]
    found += [t.upper() for t in getattr(prop, "singletonparams", [])]
    return found


def main():
    vcf, expected_file = sys.argv[1], sys.argv[2]
    with open(vcf, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")  # the file must be valid UTF-8
    expected = json.load(open(expected_file, encoding="utf-8"))
    cards = list(vobject.readComponents(text))
    problems = []
    if len(cards) != len(expected):
        problems.append(f"{len(cards)} cards, expected {len(expected)}")
    for i, (card, want) in enumerate(zip(cards, expected)):
        def check(what, got, exp):
            if got != exp:
                problems.append(f"card {i + 1} {what}: got {got!r}, expected {exp!r}")
        n = card.n.value
        check("family name", n.family, want["family"])
        check("given name", n.given, want["given"])
        check("prefix", n.prefix, want["prefix"])
        check("full name", card.fn.value, (want["given"] + " " + want["family"]))
        check("organisation", card.org.value[0] if hasattr(card, "org") else "", want["org"])
        check("title", card.title.value if hasattr(card, "title") else "", want["title"])
        phones = [[t.value, types_of(t)] for t in card.contents.get("tel", [])]
        check("phones", phones, [[num, [typ]] for num, typ in want["phones"]])
        check("email", card.email.value, want["email"])
        adr = card.adr.value
        if card.version.value == "2.1":
            # Commas are not separators in 2.1, but this parser splits on them anyway.
            for field in ("street", "city", "code"):
                v = getattr(adr, field)
                if isinstance(v, list):
                    setattr(adr, field, ",".join(v))
        check("street", adr.street, want["street"])
        check("postcode", adr.code, want["code"])
        check("city", adr.city, want["city"])
    for p in problems:
        print(p)
    print(f"{vcf}: {len(cards)} cards read, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
