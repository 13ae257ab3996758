#!/usr/bin/env bash
# Regenerates the LibreOffice oracle of the grid corpus test (needs libreoffice-calc-nogui,
# which the test suite itself never needs):
#   bash tests/xls/access/oracle/make_lo_csv.sh XLSDUMP CORPUS_DIR
# For every corpus workbook that `xlsdump grid` imports, LibreOffice headless writes the
# first sheet as CSV in en-US, cells as shown (UTF-8, comma, double quotes), into
# tests/xls/access/oracle/lo/<file>.csv.
set -euo pipefail
xlsdump=$1 corpus=$2
here=$(cd "$(dirname "$0")" && pwd)
out=$here/lo
tmp=$(mktemp -d)
shopt -s nullglob
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
rm -f "$out"/*.csv
# Tokens: separator 44 (,), text delimiter 34 ("), charset 76 (UTF-8), from line 1, no
# column formats, language 1033 (en-US), quoted fields not as text, no special-number
# detection, save cell contents as shown, no formulas, no trimming, sheet 1.
filter='csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,false,true,false,false,1'
for f in "$corpus"/files/*.xls; do
  name=$(basename "$f")
  "$xlsdump" grid "$f" >/dev/null 2>&1 || continue
  cp "$f" "$tmp/$name"
  HOME=$tmp soffice --headless --norestore --convert-to "$filter" --outdir "$tmp/out" "$tmp/$name" >/dev/null 2>&1 || true
  # With a sheet number LibreOffice names the file after the sheet: take what it wrote.
  written=("$tmp"/out/*.csv)
  if [ -n "${written[0]:-}" ]; then
    mv "${written[0]}" "$out/$name.csv"
    rm -f "$tmp"/out/*.csv
  else
    echo "LibreOffice wrote nothing for $name" >&2
  fi
done
ls "$out" | wc -l
