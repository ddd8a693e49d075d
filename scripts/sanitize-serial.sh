#!/usr/bin/env bash
# The serial-port tests under the sanitizers (see scripts/sanitize.sh).
# Usage: scripts/sanitize-serial.sh [address|thread|all]     (default: all)
exec "$(dirname "$0")/sanitize.sh" "${1:-all}" serial
