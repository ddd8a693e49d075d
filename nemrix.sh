#!/usr/bin/env bash
# Installs what is missing, builds NEMRIX and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh nemrix >&2
exec build/nemrix/nemrix "$@"
