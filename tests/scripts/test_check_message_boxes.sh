#!/usr/bin/env bash
# scripts/check-message-boxes.sh on a copy of the source tree: the tree as it is passes; a static
# QMessageBox function, a QMessageBox variable and one made with new each fail and name the file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

fresh() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp -r "$root/src" "$root/app" "$scratch/tree/"
}

fresh
bash "$root/scripts/check-message-boxes.sh" "$scratch/tree" > "$scratch/out" 2>&1 || { cat "$scratch/out"; fail "the tree as it is"; }

# file to change | line added
cases=(
  "core/ui/MainMacros.cpp|void F() { QMessageBox::information(nullptr, QString(), QString()); }"
  "frontpanel/ui/Frontpl.cpp|bool G() { return QMessageBox::question(nullptr, QString(), QString()) == QMessageBox::Yes; }"
  "components/digital/ui/DigitalDialogs.cpp|void H() { QMessageBox box(QMessageBox::Warning, QString(), QString()); box.exec(); }"
  "uikit/ui/KitFileDialog.cpp|void K() { auto* box = new QMessageBox; box->exec(); }"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line <<< "$c"
  fresh
  [ -f "$scratch/tree/src/$file" ] || fail "$file does not exist"
  printf '%s\n' "$line" >> "$scratch/tree/src/$file"
  if bash "$root/scripts/check-message-boxes.sh" "$scratch/tree" > "$scratch/out" 2>&1; then
    fail "$file with '$line' passed"
  fi
  grep -q "src/$file" "$scratch/out" || { cat "$scratch/out"; fail "the report does not name $file"; }
done
fresh
printf '%s\n' 'void A() { QMessageBox::critical(nullptr, QString(), QString()); }' >> "$scratch/tree/app/AppServices.cpp"
if bash "$root/scripts/check-message-boxes.sh" "$scratch/tree" > "$scratch/out" 2>&1; then fail "app/AppServices.cpp passed"; fi
grep -q "app/AppServices.cpp" "$scratch/out" || { cat "$scratch/out"; fail "the report does not name app/AppServices.cpp"; }
echo "check-message-boxes: every message box of its own found"
