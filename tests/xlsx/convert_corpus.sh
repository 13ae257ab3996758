#!/usr/bin/env bash
# Saves every loadable .xls of the shared corpus as .xlsx with LibreOffice headless into
# tests/fixtures/xlsx-from-xls (committed; the tests do not need LibreOffice).
# usage: convert_corpus.sh [CORPUS_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=${1:-$here/../../../shared/corpus}
out=$here/../fixtures/xlsx-from-xls
mkdir -p "$out"
files=$(python3 -c "
import csv, sys
rows = csv.DictReader(open(sys.argv[1] + '/MANIFEST.tsv', encoding='utf-8'), delimiter='\t')
print(' '.join(r['file'] for r in rows if r['expected_outcome'].startswith('load:')))" "$corpus")
export HOME=$(mktemp -d)
cd "$corpus/files"
soffice --headless --convert-to xlsx --outdir "$out" $files
