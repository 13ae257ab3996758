#!/usr/bin/python3
"""Opens an .xls workbook with python3-xlrd and reads every cell's raw value of every
sheet: xlrd_read_all.py FILE. Prints the number of cells read (a reference reader for
bench/run_speed.sh)."""
import sys

import xlrd


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    book = xlrd.open_workbook(sys.argv[1])
    cells = 0
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                sheet.cell_value(r, c)
                cells += 1
    print(cells)


if __name__ == "__main__":
    main()
