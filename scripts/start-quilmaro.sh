#!/usr/bin/env bash
# Sets up, builds and starts quilmaro on its root "C:\vok_\".
# On the first run it also writes a small synthetic register where the register's folder
# "C:\VOK\VOKV4\VOKDAT\" maps to, when nothing is there yet.
set -euo pipefail
source "$(dirname "$0")/prepare-register.sh" quilmaro quilmaro_root_folder
root=$("$repo/build/tools/vok-path" 'C:\vok_\')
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
