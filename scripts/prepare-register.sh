# Sourced by the start scripts: sets up and builds, and writes a small synthetic register
# where the register's folder "C:\VOK\VOKV4\VOKDAT\" maps to when nothing is there yet.
# Leaves `repo` (the repository folder) and `register` (the register's host folder) set.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh

# Windows-form folders go through the programs' own drive map (see README).
register=$("$repo/build/tools/vok-path" 'C:\VOK\VOKV4\VOKDAT\')
if [ ! -d "$register" ] || [ -z "$(ls -A "$register" 2>/dev/null)" ]; then
  mkdir -p "$register"
  echo "Writing a synthetic register into $register"
  "$repo/build/tools/vok-synth" --out "$register" --year 2019 --months 1-3 --records 15000 --seed 1
fi
