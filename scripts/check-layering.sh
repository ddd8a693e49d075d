#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer above its own. The layers,
# bottom-up, are the subsystems in the order src/CMakeLists.txt lists them: a subsystem's engine
# (its folder) may include the engines of itself and of every lower subsystem, its widget side
# (its ui/ folder) also the widget sides of those; nothing under src/ includes app/.
#   usage: scripts/check-layering.sh [project folder, default: this script's project]
set -euo pipefail
ROOT=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$ROOT"

dirs=$(sed -n 's/^[[:space:]]*nemrix_subsystem([^ ]* \([^)]*\)).*/\1/p' src/CMakeLists.txt | tr '\n' ' ')
if [ -z "$dirs" ]; then
  echo "check-layering: no subsystems found in src/CMakeLists.txt" >&2
  exit 2
fi

files=$(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
# shellcheck disable=SC2086
{ printf 'FILE\t%s\n' $files; grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $files || true; } |
awk -v dirs="$dirs" '
  BEGIN { n = split(dirs, D, " ") }
  # Rank of the subsystem a path (relative to src/) lies in: the longest matching folder; 0 = none.
  function rank(p,    i, best, len) {
    best = 0; len = 0
    for (i = 1; i <= n; i++)
      if (index(p, D[i] "/") == 1 && length(D[i]) > len) { best = i; len = length(D[i]) }
    return best
  }
  function side(p, r) { return index(substr(p, length(D[r]) + 2), "ui/") == 1 ? "ui" : "engine" }
  /^FILE\t/ { exists[substr($0, 6)] = 1; next }
  {
    split($0, parts, ":"); file = parts[1]; line = parts[2]
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    from = substr(file, 5)
    fr = rank(from); if (fr == 0) next
    if (index(target, "app/") == 1) {
      printf "%s:%s: includes %s (app is above every layer)\n", file, line, target; bad++; next
    }
    if (!(("src/" target) in exists)) next
    tr = rank(target); if (tr == 0) next
    if (tr > fr) {
      printf "%s:%s: includes %s (%s is above %s)\n", file, line, target, D[tr], D[fr]; bad++
    } else if (side(from, fr) == "engine" && side(target, tr) == "ui") {
      printf "%s:%s: includes %s (engine code includes widget code)\n", file, line, target; bad++
    }
  }
  END {
    if (bad > 0) { printf "check-layering: %d upward include(s)\n", bad > "/dev/stderr"; exit 1 }
    print "check-layering: no upward includes"
  }'
