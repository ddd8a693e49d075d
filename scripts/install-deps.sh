#!/usr/bin/env bash
# Installs every Debian package that building, testing and running NEMRIX needs.
# Quick no-op when everything is present already. clang and its runtime build the fuzz targets
# (scripts/fuzz.sh). qt6-webengine-dev (the browser element's web view; qt6-declarative-dev for the
# quick widget that makes its window) brings Chromium: about 440 MB with what it pulls in. Qt
# Multimedia plays through GStreamer, which needs the base and good plugins (without them creating a
# player crashes). snmpd is the SNMP agent the tests start as a box;
# poppler-utils' pdftotext reads the text back out of the printouts' PDF files. The packaged
# program's window is looked at on Xvfb's virtual display, under icewm's window manager, through
# libxcb.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache lld pkg-config git
  qt6-base-dev qt6-serialport-dev qt6-serialbus-dev qt6-multimedia-dev qt6-svg-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qt6-webengine-dev qt6-declarative-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libhidapi-dev librtmidi-dev libsnmp-dev libcurl4-openssl-dev python3-pyftpdlib libftdi1-dev libusb-1.0-0-dev
  fonts-dejavu-core fonts-liberation2 xvfb icewm libxcb1-dev
  python3 python3-pymodbus python3-serial-asyncio python3-aiosmtpd openssl snmpd poppler-utils
  chromium
  clang libclang-rt-dev
  universal-ctags
)
missing=()
for p in "${PKGS[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [[ "$status" != *"install ok installed"* ]]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
