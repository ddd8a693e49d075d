#!/usr/bin/env bash
# Configures (once) and builds NEMRIX in build/ with CMake, Ninja and ccache: everything, or only
# the targets given as arguments (and what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# NEMRIX_WERROR=ON (as CI sets it) makes every warning of the project's own code an error; set, it
# is applied to an existing build folder as well.
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} \
    ${NEMRIX_WERROR:+-DNEMRIX_WERROR=$NEMRIX_WERROR}
elif [ -n "${NEMRIX_WERROR:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -DNEMRIX_WERROR="$NEMRIX_WERROR" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" ${JOBS:+-j "$JOBS"} "${targets[@]}"
