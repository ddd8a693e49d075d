#!/usr/bin/env bash
# Every checkout of the machine compiles from one compiler cache: no unity batch and no precompiled
# header's list names the checkout's own folder (a batch names its units relative to itself), and
# every compile through ccache has the checkout as its base_dir.
#   usage: test_build_cache.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
fail=0
batches=$(find "$build" -path '*/Unity/unity_*_cxx.cxx' | wc -l)
[ "$batches" -gt 0 ] || { echo "FAIL: no unity batches in $build" >&2; exit 1; }
if grep -l -F "$root/" $(find "$build" -path '*/Unity/unity_*_cxx.cxx' -o -name cmake_pch.hxx) >&2; then
  echo "FAIL: these files name $root (a second checkout would miss the cache)" >&2
  fail=1
fi
# every include of a batch leads to a unit of the checkout
while read -r batch; do
  dir=$(dirname "$batch")
  while read -r unit; do
    [ -f "$dir/$unit" ] || { echo "FAIL: $batch includes $unit, which is not there" >&2; fail=1; }
  done < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$batch")
done < <(find "$build" -path '*/Unity/unity_*_cxx.cxx' | head -n 40)
commands="$build/compile_commands.json"
if [ -f "$commands" ] && grep -q 'ccache' "$commands"; then
  total=$(grep -c '"command"' "$commands")
  based=$(grep '"command"' "$commands" | grep -c -F "CCACHE_BASEDIR=$root ")
  if [ "$based" -ne "$total" ]; then
    echo "FAIL: $((total - based)) of $total compiles run ccache without base_dir $root" >&2
    fail=1
  fi
fi
[ $fail -eq 0 ] && echo "build cache: $batches batches relative to themselves, base_dir $root"
exit $fail
