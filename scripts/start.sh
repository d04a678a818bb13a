#!/usr/bin/env bash
# Sets up, builds and starts talvero in a ready program folder.
# On the first run it also writes a small synthetic register where the register's default
# folder "C:\VOK\VOKV4\VOKDAT\" maps to, when nothing is there yet.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh

# Windows-form folders go through the programs' own drive map (see README).
register=$("$repo/build/tools/vok-path" 'C:\VOK\VOKV4\VOKDAT\')
program=$("$repo/build/tools/vok-path" 'C:\talvero\')

if [ ! -d "$register" ] || [ -z "$(ls -A "$register" 2>/dev/null)" ]; then
  mkdir -p "$register"
  echo "Writing a synthetic register into $register"
  "$repo/build/tools/vok-synth" --out "$register" --year 2019 --months 1-3 --records 15000 --seed 1
fi
# The shipped tables of a fresh installation; files already in the program folder stay.
mkdir -p "$program"
cp -rn "$repo/build/program/." "$program/"
cd "$program"
exec "$repo/build/talvero/talvero"
