#!/usr/bin/python3
"""Writes a large contact workbook for benchmarks: make_contacts_xls.py OUT.xls [ROWS=65000]

One sheet "Contacts": a header line and ROWS contacts over 12 columns. Every row has its
own names (with accented letters), company, e-mail and address; telephone numbers and
postcodes are numbers shown through "0#########" and "00000"; birth dates are dates
shown as "dd/mm/yyyy". The output is deterministic for a given ROWS.
"""
import datetime
import sys

import xlwt

HEADERS = ["Nom", "Prénom", "Civilité", "Société", "Catégorie", "Téléphone", "Mobile",
           "Email", "Adresse", "Code postal", "Ville", "Date de naissance"]
LAST = ["Lefèvre", "Gérard", "Béranger", "Dupré", "Mercier", "Löwenthal", "Castaño", "Mûller",
        "Hébert", "Leroÿ", "Besançon", "Fançois"]
FIRST = ["Amélie", "Jérôme", "Hélène", "François", "Zoé", "Noël", "Chloé", "Gaël", "Anaïs",
         "Loïc", "Renée", "Cécile"]
TITLES = ["M.", "Mme", "Dr", "Me"]
KINDS = ["Client", "Fournisseur", "Collègue", "Famille", "Ami"]
STREETS = ["rue de la Paix", "avenue des Champs-Élysées", "boulevard Saint-Germain",
           "place de l'Église", "chemin des Écoliers", "allée des Érables"]
TOWNS = ["Paris", "Orléans", "Besançon", "Nîmes", "Saint-Étienne", "Périgueux", "Béziers",
         "Fréjus"]


def syllable(n):
    """A pronounceable, row-specific suffix so that every string of the sheet is distinct."""
    cons, vow = "bcdfglmnprstvz", "aeiouéèàô"
    out = ""
    while True:
        out += cons[n % len(cons)] + vow[(n // len(cons)) % len(vow)]
        n //= len(cons) * len(vow)
        if n == 0:
            return out


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) == 3 else 65000
    if not 0 <= rows <= 65535:
        sys.exit("ROWS must be between 0 and 65535")

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Contacts")
    bold = xlwt.easyxf("font: bold on")
    phone = xlwt.easyxf(num_format_str="0#########")
    postcode = xlwt.easyxf(num_format_str="00000")
    date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
    for c, h in enumerate(HEADERS):
        sheet.write(0, c, h, bold)

    base = datetime.date(1940, 1, 1)
    for i in range(rows):
        r = i + 1
        tag = syllable(i)
        last = LAST[i % len(LAST)] + "-" + tag.capitalize()
        first = FIRST[(i // 3) % len(FIRST)]
        sheet.write(r, 0, last)
        sheet.write(r, 1, first + " " + tag[:2])
        sheet.write(r, 2, TITLES[i % len(TITLES)])
        sheet.write(r, 3, "Société " + tag.upper() + " & Fils")
        sheet.write(r, 4, KINDS[i % len(KINDS)])
        sheet.write(r, 5, 100000000 + (i * 7919) % 499999999, phone)
        sheet.write(r, 6, 600000000 + (i * 104729) % 199999999, phone)
        sheet.write(r, 7, "%s.%s.%d@exemple.fr" % (first.lower(), tag, i))
        sheet.write(r, 8, "%d %s (%s)" % (1 + i % 180, STREETS[i % len(STREETS)], tag))
        sheet.write(r, 9, 1000 + (i * 37) % 94000, postcode)
        sheet.write(r, 10, TOWNS[i % len(TOWNS)])
        sheet.write(r, 11, base + datetime.timedelta(days=(i * 13) % 25000), date)
    book.save(out)


if __name__ == "__main__":
    main()
