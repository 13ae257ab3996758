#!/usr/bin/env bash
# Writes the .xlsx and the semicolon / Windows-1252 CSV forms of contacts.xls the way a
# user's office suite saves them (LibreOffice headless; not needed by the tests, which
# use the committed results).
set -euo pipefail
cd "$(dirname "$0")"
out=$(mktemp -d)
export HOME="$out"
soffice --headless --convert-to xlsx --outdir "$out" contacts.xls
# Field separator 59 (;), text delimiter 34 ("), character set 1 (Windows-1252).
soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,1' --outdir "$out" contacts.xls
cp "$out/contacts.xlsx" contacts.xlsx
cp "$out/contacts.csv" contacts-1252.csv
rm -rf "$out"
