#!/usr/bin/env bash
# Sets up, builds and starts talvero in a ready program folder.
# On the first run it also writes a small synthetic register where the register's default
# folder "C:\VOK\VOKV4\VOKDAT\" maps to, when nothing is there yet.
set -euo pipefail
source "$(dirname "$0")/prepare-register.sh" talvero vok_program_folder
program=$("$repo/build/tools/vok-path" 'C:\talvero\')
# The shipped tables of a fresh installation; files already in the program folder stay.
mkdir -p "$program"
cp -rn "$repo/build/program/." "$program/"
cd "$program"
exec "$repo/build/talvero/talvero"
