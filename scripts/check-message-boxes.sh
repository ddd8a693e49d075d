#!/usr/bin/env bash
# Fails when a message box is shown other than through KitMessageBox (uikit/ui/KitMessageBox.h),
# the one function that shows the program's message boxes with every line break of the message:
# a static QMessageBox function, a QMessageBox made as a variable or with new.
#   usage: scripts/check-message-boxes.sh [project folder, default: this script's project]
set -euo pipefail
ROOT=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$ROOT"

pattern='QMessageBox::(information|warning|critical|question|about|aboutQt)[[:space:]]*\(|QMessageBox[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({;]|new[[:space:]]+QMessageBox([^A-Za-z0-9_]|$)'
found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" src app tools 2>/dev/null |
        grep -v '^src/uikit/ui/KitMessageBox\.cpp:' || true)
if [ -n "$found" ]; then
  printf '%s\n' "$found" | sed 's/$/ (a message box not shown through KitMessageBox)/'
  echo "check-message-boxes: $(printf '%s\n' "$found" | wc -l) message box(es) of their own" >&2
  exit 1
fi
echo "check-message-boxes: every message box goes through KitMessageBox"
