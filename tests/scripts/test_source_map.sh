#!/usr/bin/env bash
# src/README.md, the map of the source tree, names every folder under src/ in its table (a widget
# folder ui/ goes with its layer, a folder that only groups layers is named through them), and its
# table names no folder that does not exist.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
map="$root/src/README.md"
fail=0
named=$(sed -n 's/^| `\([a-z/]*\)` |.*/\1/p' "$map" | sort -u)
[ -n "$named" ] || { echo "FAIL: no folder table in src/README.md" >&2; exit 1; }
for dir in $named; do
  [ -d "$root/src/$dir" ] || { echo "FAIL: the map names $dir, which does not exist" >&2; fail=1; }
done
while read -r dir; do
  dir=${dir#./}
  case $dir in */ui|ui) continue ;; esac
  if ! grep -qx "$dir" <<< "$named" && ! grep -q "^$dir/" <<< "$named"; then echo "FAIL: src/$dir is not in the map" >&2; fail=1; fi
done < <(cd "$root/src" && find . -mindepth 1 -type d | sort)
exit $fail
