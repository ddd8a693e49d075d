#!/usr/bin/env bash
# scripts/check-layering.sh on a copy of the source tree: the tree as it is passes; an include that
# reaches a folder higher in the order (across core's concern folders, from a component into the
# hardware drivers, from the driver framework into a protocol), engine code that includes widget
# code, and an include of app/ each fail and name the file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

fresh() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp -r "$root/src" "$scratch/tree/src"
}

fresh
bash "$root/scripts/check-layering.sh" "$scratch/tree" > "$scratch/out" 2>&1 || { cat "$scratch/out"; fail "the tree as it is"; }

# file to change | include added | words the report must hold
cases=(
  "core/text/TextUtils.cpp|core/board/Schaltung.h|core/board is above core/text"
  "core/stream/ObjectStream.cpp|core/model/Bauteil.h|core/model is above core/stream"
  "core/board/Schaltung.cpp|core/run/Netze.h|core/run is above core/board"
  "core/model/GrundBT.cpp|core/editor/BoardRender.h|core/editor is above core/model"
  "components/digital/Bt_And.cpp|hardware/framework/Io_ports.h|hardware/framework is above components/digital"
  "hardware/framework/Io_ports.cpp|hardware/protocols/TcpLink.h|hardware/protocols is above hardware/framework"
  "core/board/Schaltung.cpp|core/ui/Main.h|core is above core/board"
  "frontpanel/Bt_Front.cpp|frontpanel/ui/Frontpl.h|engine code includes widget code"
  "core/run/Netze.cpp|app/AppServices.h|app is above every layer"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include words <<< "$c"
  fresh
  [ -f "$scratch/tree/src/$file" ] || fail "$file does not exist"
  printf '#include "%s"\n' "$include" >> "$scratch/tree/src/$file"
  if bash "$root/scripts/check-layering.sh" "$scratch/tree" > "$scratch/out" 2>&1; then
    fail "$file including $include passed"
  fi
  grep -q "src/$file" "$scratch/out" || { cat "$scratch/out"; fail "the report does not name $file"; }
  grep -qF "$words" "$scratch/out" || { cat "$scratch/out"; fail "the report does not say: $words"; }
done
echo "check-layering: every upward include found"
