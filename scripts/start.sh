#!/usr/bin/env bash
# Sets up, builds and starts talvero in a ready program folder.
# On the first run it also writes a small synthetic register where the register's default
# folder "C:\VOK\VOKV4\VOKDAT\" maps to, when nothing is there yet.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh

# Drive C: is ~/vok/C unless drives.conf maps it elsewhere (see README).
conf="${XDG_CONFIG_HOME:-$HOME/.config}/vok/drives.conf"
drive_c="$HOME/vok/C"
if [ -f "$conf" ]; then
  mapped=$(sed -n 's/^[[:space:]]*[Cc][[:space:]]*=[[:space:]]*//p' "$conf" | tail -n 1)
  [ -n "$mapped" ] && drive_c="$mapped"
fi
register="$drive_c/VOK/VOKV4/VOKDAT"
program="$drive_c/talvero"

if [ ! -d "$register" ] || [ -z "$(ls -A "$register" 2>/dev/null)" ]; then
  mkdir -p "$register"
  echo "Writing a synthetic register into $register"
  "$repo/build/tools/vok-synth" --out "$register" --year 2019 --months 1-3 --records 5000 --seed 1
fi
mkdir -p "$program/Datos" "$program/Plantillas" "$program/Temp"
cd "$program"
exec "$repo/build/talvero/talvero"
