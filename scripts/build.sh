#!/usr/bin/env bash
# Configures (once) and builds NEMRIX in build/ with CMake, Ninja and ccache: everything, or only
# the targets given as arguments (and what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release}
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" ${JOBS:+-j "$JOBS"} "${targets[@]}"
