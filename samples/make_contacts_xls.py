#!/usr/bin/python3
"""Writes samples/contacts.xls from samples/contacts.tsv: make_contacts_xls.py [TSV] [OUT.xls]

One sheet "Contacts" holding the same header line and contacts as the text sample. The
telephone numbers stay texts (they carry spaces); the postcodes are numbers shown
through the format "00000", as a user's workbook often keeps them.
"""
import os
import sys

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    tsv = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "contacts.tsv")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "contacts.xls")
    with open(tsv, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    while rows and not any(rows[-1]):
        rows.pop()
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Contacts")
    bold = xlwt.easyxf("font: bold on")
    postcode = xlwt.easyxf(num_format_str="00000")
    header = rows[0]
    for c, h in enumerate(header):
        sheet.write(0, c, h, bold)
    for r, row in enumerate(rows[1:], start=1):
        for c, v in enumerate(row):
            if header[c] == "CP" and v.isdigit():
                sheet.write(r, c, int(v), postcode)
            elif v:
                sheet.write(r, c, v)
    book.save(out)


if __name__ == "__main__":
    main()
