#!/usr/bin/env bash
# Sets up, builds and starts quilmaro on its root "C:\vok_\".
# On the first run it also writes a small synthetic register where the register's folder
# "C:\VOK\VOKV4\VOKDAT\" maps to, when nothing is there yet.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh

# Windows-form folders go through the programs' own drive map (see README).
register=$("$repo/build/tools/vok-path" 'C:\VOK\VOKV4\VOKDAT\')
root=$("$repo/build/tools/vok-path" 'C:\vok_\')

if [ ! -d "$register" ] || [ -z "$(ls -A "$register" 2>/dev/null)" ]; then
  mkdir -p "$register"
  echo "Writing a synthetic register into $register"
  "$repo/build/tools/vok-synth" --out "$register" --year 2019 --months 1-3 --records 15000 --seed 1
fi
# A fresh installation takes the register's renaes.dbf where it has one; the shipped one
# is empty. Files already in the root stay.
renaes="$root/Tablas Establecimientos/renaes.dbf"
fresh=$([ -e "$renaes" ] && echo no || echo yes)
mkdir -p "$root"
cp -rn "$repo/build/vok_/." "$root/"
theirs=$(find "$register" -maxdepth 1 -iname renaes.dbf | head -n 1)
if [ "$fresh" = yes ] && [ -n "$theirs" ]; then
  cp "$theirs" "$renaes"
fi
exec "$repo/build/quilmaro/quilmaro"
