# Sourced by the start scripts with their program's build targets: sets up, builds those and
# the two tools used here (no tests), and writes a small synthetic register where the
# register's folder "C:\VOK\VOKV4\VOKDAT\" maps to when nothing is there yet.
# Leaves `repo` (the repository folder) and `register` (the register's host folder) set.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh vok-path vok-synth "$@"

# Windows-form folders go through the programs' own drive map (see README).
register=$("$repo/build/tools/vok-path" 'C:\VOK\VOKV4\VOKDAT\')
if [ ! -d "$register" ] || [ -z "$(ls -A "$register" 2>/dev/null)" ]; then
  mkdir -p "$register"
  echo "Writing a synthetic register into $register"
  # This year's months to the current one: what a fresh installation's period and import show.
  "$repo/build/tools/vok-synth" --out "$register" --first-start --seed 1
fi
