#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need. Quick when all is there.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libfmt-dev python3 python3-dbfread python3-xlrd qt6-base-dev)
packages+=(pkg-config libxlsxwriter-dev python3-openpyxl)  # .xlsx writer; its read-back tests
packages+=(libzip-dev libpugixml-dev)  # reading workbook templates
packages+=(libisal-dev)  # compressing long sheets, several times faster than zlib
packages+=(qt6-translations-l10n)  # the toolkit's own dialogs and buttons in Spanish
if [ "${VOK_FUZZ:-0}" = 1 ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
