#!/usr/bin/python3
"""The .xlsx reader against python3-openpyxl on a large contact list.

usage: xlsx_vs_openpyxl.py BUILD_DIR [WORKDIR] [ROWS=65000]

Writes contacts_ROWS.xlsx (a header line and ROWS contacts over 12 columns, the content
of make_contacts_xls.py, written by openpyxl with the same number formats), then times
in the same run, each in a child process whose CPU time and peak RSS come from wait4:
  - `xlsdump grid FILE` (the grid import, rendered texts printed to /dev/null),
  - `xls2vcard FILE -o OUT.vcf --auto-map` (import, pairing and export),
  - openpyxl reading the same file in read-only mode, every cell's value and number
    format (what a grid import needs).
Three runs each; the table gives the median.
"""
import datetime
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_contacts_xls as src  # noqa: E402


def write_xlsx(path, rows):
    import openpyxl
    from openpyxl.cell import WriteOnlyCell
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Contacts")
    sheet.append(src.HEADERS)
    base = datetime.date(1940, 1, 1)

    def fmt(value, code):
        c = WriteOnlyCell(sheet, value)
        c.number_format = code
        return c

    for i in range(rows):
        tag = src.syllable(i)
        first = src.FIRST[(i // 3) % len(src.FIRST)]
        sheet.append([
            src.LAST[i % len(src.LAST)] + "-" + tag.capitalize(),
            first + " " + tag[:2],
            src.TITLES[i % len(src.TITLES)],
            "Société " + tag.upper() + " & Fils",
            src.KINDS[i % len(src.KINDS)],
            fmt(100000000 + (i * 7919) % 499999999, "0#########"),
            fmt(600000000 + (i * 104729) % 199999999, "0#########"),
            "%s.%s.%d@exemple.fr" % (first.lower(), tag, i),
            "%d %s (%s)" % (1 + i % 180, src.STREETS[i % len(src.STREETS)], tag),
            fmt(1000 + (i * 37) % 94000, "00000"),
            src.TOWNS[i % len(src.TOWNS)],
            fmt(base + datetime.timedelta(days=(i * 13) % 25000), "dd/mm/yyyy"),
        ])
    book.save(path)


OPENPYXL_READ = """
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = 0
for row in wb.worksheets[0].iter_rows():
    for c in row:
        if c.value is not None:
            n += 1
            c.number_format
print(n)
"""


def measure(cmd):
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        p = subprocess.Popen(cmd, stdout=null)
        _, status, ru = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        sys.exit(f"{cmd} failed with status {status}")
    return wall, ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024.0


def main():
    build = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else "/tmp"
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 65000
    path = os.path.join(work, f"contacts_{rows}.xlsx")
    if not os.path.exists(path):
        write_xlsx(path, rows)
    print(f"{path}: {os.path.getsize(path) / 1e6:.1f} MB, {rows + 1} rows x 12 columns")
    cases = [
        ("xlsdump grid", [os.path.join(build, "src/xls/tools/xlsdump"), "grid", path]),
        ("xls2vcard --auto-map", [os.path.join(build, "src/app/cli/xls2vcard"), path, "-o",
                                  os.path.join(work, "contacts_bench.vcf"), "--auto-map"]),
        ("openpyxl read-only", ["/usr/bin/python3", "-c", OPENPYXL_READ, path]),
    ]
    results = {}
    for name, cmd in cases:
        runs = [measure(cmd) for _ in range(3)]
        results[name] = tuple(statistics.median(r[k] for r in runs) for k in range(3))
    print(f"load average {os.getloadavg()[0]:.1f}")
    print("| work | wall | CPU | peak RSS |\n|---|---|---|---|")
    for name, (wall, cpu, rss) in results.items():
        print(f"| {name} | {wall:.2f} s | {cpu:.2f} s | {rss:.0f} MiB |")
    ref = results["openpyxl read-only"][1]
    for name in ("xlsdump grid", "xls2vcard --auto-map"):
        print(f"{name}: {ref / results[name][1]:.1f} times less CPU than openpyxl")


if __name__ == "__main__":
    main()
