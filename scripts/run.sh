#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the window when a display
# exists, otherwise the command-line conversion of the bundled sample workbook.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/src/app/gui/xls2vcard-gui ]; then
  exec build/src/app/gui/xls2vcard-gui
fi
exec bash scripts/sample.sh
