#!/usr/bin/env bash
# Builds the commit checked out here once more, in a second worktree at another path, and prints how
# much of that build the shared compiler cache served (ccache's hits and misses) and how long it took.
# Build this checkout first (./scripts/build.sh), so that the cache holds its compiles.
#   usage: scripts/second-checkout.sh [folder for the worktree, default: a new temporary folder] [commit, default: HEAD]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v ccache >/dev/null || { echo "second-checkout: ccache is not installed" >&2; exit 2; }
dir=${1:-$(mktemp -d)/nemrix}
git worktree add --quiet --detach "$dir" "${2:-HEAD}"
trap 'git worktree remove --force "$dir"' EXIT
# the statistics of this build alone, whatever else uses the cache meanwhile
export CCACHE_STATSLOG=$(mktemp)
start=$(date +%s)
(cd "$dir" && ./scripts/build.sh >/dev/null)
end=$(date +%s)
echo "second checkout at $dir built in $((end - start)) s"
ccache --show-log-stats
rm -f "$CCACHE_STATSLOG"
