#!/usr/bin/env bash
# Installs what is missing, builds NEMRIX and runs every test without a display, in surroundings
# of the project's own: its font configuration, the C.UTF-8 locale, UTC, an empty home and no
# screen, so nothing of the machine changes a test. NEMRIX_TEST_LANG, NEMRIX_TEST_TZ and
# NEMRIX_TEST_FONTCONFIG choose other surroundings (CI's second pass).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check-layering.sh
./scripts/check-filenames.py
./scripts/check-message-boxes.sh
./scripts/build.sh
root=$(pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
unset LANGUAGE LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_MESSAGES LC_PAPER LC_NAME \
      LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
unset DISPLAY WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
      QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
export LANG=${NEMRIX_TEST_LANG:-C.UTF-8}
export LC_ALL=$LANG
export TZ=${NEMRIX_TEST_TZ:-UTC}
export FONTCONFIG_FILE=${NEMRIX_TEST_FONTCONFIG:-$root/tests/fonts/fonts.conf}
export QT_QPA_PLATFORM=offscreen
export HOME=$scratch/home
export XDG_RUNTIME_DIR=$scratch/runtime
export XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export XDG_CACHE_HOME=$scratch/home/.cache
export TMPDIR=$scratch
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" "$@"
