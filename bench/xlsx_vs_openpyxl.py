#!/usr/bin/python3
"""The .xlsx reader against python3-openpyxl on a large contact list.

usage: xlsx_vs_openpyxl.py BUILD_DIR [WORKDIR] [ROWS ...]   (default ROWS: 6500 65000)

For each ROWS, writes contacts_ROWS.xlsx (a header line and ROWS contacts over 12 columns,
the content of make_contacts_xls.py, written by openpyxl with the same number formats;
kept in WORKDIR for the next run), then times in the same run, each in a child process
whose CPU time and peak RSS come from GNU time:
  - `xlsdump grid FILE` (the grid import, rendered texts printed to /dev/null),
  - `xls2vcard FILE --list-columns` (the grid import alone, as the converter runs it),
  - `xls2vcard FILE -o OUT.vcf --version 3.0 --map ...` with the eleven labels paired,
  - `xls2vcard FILE -o OUT.vcf --auto-map` (import, pairing of ten columns, export),
  - openpyxl reading the same file in read-only mode, every cell's value and number
    format (what a grid import needs).
Three runs each; the table gives the median, peak memory in MB (10^6 bytes), and how
many times less CPU each run takes than openpyxl.
"""
import datetime
import os
import statistics
import subprocess
import sys
import tempfile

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
    """Wall and CPU seconds and peak RSS in MB of one run, from GNU time: its own small
    process forks the command, so the peak is the command's alone (a child forked from
    this Python process would start from Python's size)."""
    with tempfile.NamedTemporaryFile("r") as report, open(os.devnull, "wb") as null:
        p = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", report.name] + cmd, stdout=null)
        if p.returncode != 0:
            sys.exit(f"{cmd} failed with status {p.returncode}")
        wall, user, system, kib = report.read().split()[-4:]
    return float(wall), float(user) + float(system), int(kib) * 1024 / 1e6


ELEVEN = ["1=Nom", "2=Prénom", "3=Préfixe du nom", "4=Société", "5=Catégorie", "6=N° de Téléphone",
          "7=Autre numéro", "8=Email", "9=Adresse", "10=Code Postal", "11=Ville"]


def run_size(build, work, rows):
    path = os.path.join(work, f"contacts_{rows}.xlsx")
    if not os.path.exists(path):
        write_xlsx(path, rows)
    vcf = os.path.join(work, "contacts_bench.vcf")
    cli = os.path.join(build, "src/app/cli/xls2vcard")
    mapped = [cli, path, "-o", vcf, "--version", "3.0"]
    for pair in ELEVEN:
        mapped += ["--map", pair]
    cases = [
        ("xlsdump grid", [os.path.join(build, "src/xls/tools/xlsdump"), "grid", path]),
        ("xls2vcard --list-columns (import only)", [cli, path, "--list-columns"]),
        ("xls2vcard 3.0, eleven labels", mapped),
        ("xls2vcard --auto-map", [cli, path, "-o", vcf, "--auto-map"]),
        ("openpyxl read-only", ["/usr/bin/python3", "-c", OPENPYXL_READ, path]),
    ]
    results = {}
    for name, cmd in cases:
        runs = [measure(cmd) for _ in range(3)]
        results[name] = tuple(statistics.median(r[k] for r in runs) for k in range(3))
    print(f"\n{path}: {os.path.getsize(path) / 1e6:.1f} MB, {rows + 1} rows x 12 columns, "
          f"load average {os.getloadavg()[0]:.1f}")
    print("| work | wall | CPU | peak RSS | CPU vs openpyxl |\n|---|---|---|---|---|")
    ref = results["openpyxl read-only"][1]
    for name, (wall, cpu, rss) in results.items():
        times = "" if name.startswith("openpyxl") else f"{ref / cpu:.1f}x less"
        print(f"| {name} | {wall:.2f} s | {cpu:.2f} s | {rss:.0f} MB | {times} |")


def main():
    build = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else "/tmp"
    sizes = [int(a) for a in sys.argv[3:]] or [6500, 65000]
    for rows in sizes:
        run_size(build, work, rows)


if __name__ == "__main__":
    main()
