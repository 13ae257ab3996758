#!/usr/bin/env bash
# Converts the bundled sample contact list with the command-line front end.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "No sample conversion yet."
