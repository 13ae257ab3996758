#!/usr/bin/env bash
# Draws the window, offscreen, with the bundled sample open and a few pairs made:
#   scripts/screenshot.sh [OUT.png]   (default docs/window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/window.png}
sample=samples/contacts.xls
[ -f "$sample" ] || sample=samples/contacts.tsv
cmake --build build --target gui_screenshot >/dev/null
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen build/tests/gui_screenshot "$sample" "$out" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
