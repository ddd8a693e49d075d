#!/usr/bin/env bash
# Installs what is missing, builds NEMRIX and starts it with the given arguments. When the program
# was built here and nothing it is made from changed since, it starts at once: no package check, no
# build step, only a look at the files' times.
set -euo pipefail
cd "$(dirname "$0")"
BUILD_DIR=${BUILD_DIR:-build}
exe="$BUILD_DIR/nemrix/nemrix"
stamp="$BUILD_DIR/.nemrix-ready"
sources=(src app tools cmake CMakeLists.txt nemrix.sh scripts/install-deps.sh scripts/build.sh)
if [ -x "$exe" ] && [ -f "$stamp" ] &&
   [ -z "$(find "${sources[@]}" -newer "$stamp" -print -quit 2>/dev/null)" ]; then
  exec "$exe" "$@"
fi
# The mark is taken before the build: a file changed while it runs is seen at the next start.
mkdir -p "$BUILD_DIR"
touch "$stamp.new"
./scripts/install-deps.sh
./scripts/build.sh nemrix >&2
mv -f "$stamp.new" "$stamp"
exec "$exe" "$@"
