#!/usr/bin/env bash
# The whole road of a large workbook, timed as a user runs it: the 65,000-row contact
# workbook of make_contacts_xls.py through `xlsdump grid` (import into the grid and
# print it) and through `xls2vcard` (import, pair all columns, write a vCard 3.0 file),
# next to python3-xlrd reading the same file and every cell's value in the same run.
# CPU time (user + system) and peak resident memory come from GNU time.
#   bash bench/run_import.sh [BUILD_DIR=build] [ROWS=65000]
set -euo pipefail
build=${1:-build} rows=${2:-65000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_contacts_xls.py" "$work/contacts.xls" "$rows"
measure() {  # label command...
  local label=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$@" > /dev/null
  read -r wall user sys rss < "$work/t"
  printf '| %s | %s s | %.2f s | %d MiB |\n' "$label" "$wall" "$(echo "$user + $sys" | bc)" $((rss / 1024))
}
echo "| run | wall | CPU | peak RSS |"
echo "|---|---|---|---|"
measure "xlsdump grid" "$build/src/xls/tools/xlsdump" grid "$work/contacts.xls"
measure "xls2vcard (3.0, 12 pairs)" "$build/src/app/cli/xls2vcard" "$work/contacts.xls" -o "$work/out.vcf" \
  --map Nom=Nom --map Prénom=Prénom --map "Civilité=Préfixe du nom" --map Société=Société \
  --map Catégorie=Catégorie --map "Téléphone=Autre numéro" --map "Mobile=N° de Téléphone" --map Email=Email \
  --map Adresse=Adresse --map "Code postal=Code Postal" --map Ville=Ville
measure "python3-xlrd 1.2.0, every cell" /usr/bin/python3 -c "
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = book.sheet_by_index(0)
n = 0
for r in range(s.nrows):
    for c in range(s.ncols):
        n += len(str(s.cell_value(r, c)))
" "$work/contacts.xls"
grep -c '^BEGIN:VCARD' "$work/out.vcf" | sed 's/^/cards written: /'
