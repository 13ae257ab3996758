#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing, so a
# second run costs a few dpkg queries.
set -euo pipefail
packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libzip-dev libpugixml-dev libstb-dev qt6-base-dev
  python3 python3-vobject python3-olefile python3-xlrd python3-xlwt python3-openpyxl
  xvfb x11-utils
)
if [ "${X2V_WITH_OFFICE:-0}" = 1 ]; then packages+=(libreoffice-calc-nogui); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
