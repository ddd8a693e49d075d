#!/usr/bin/env bash
# Runs the serial port tests (port object, shared port table, device table; against
# pseudo-terminals), the frame timer and the serial meters' reception under the sanitizers, each kind in a build directory of its own:
#   address: AddressSanitizer + UndefinedBehaviorSanitizer   (build-sanitize-address)
#   thread:  ThreadSanitizer                                 (build-sanitize-thread)
#
# Usage: scripts/sanitize-serial.sh [address|thread|all]     (default: all)
# Environment: JOBS (parallel compile jobs, default 3), REPEAT (test repetitions, default 3),
#              SANITIZE_BUILD_PREFIX (default build-sanitize-).
# Exit code 0 when every run passed without a sanitizer report. The build directories are kept, so
# a second run only rebuilds what changed. The test executable links every subsystem, so the whole
# tree must compile.
set -euo pipefail
cd "$(dirname "$0")/.."

KINDS=${1:-all}
JOBS=${JOBS:-3}
REPEAT=${REPEAT:-3}
PREFIX=${SANITIZE_BUILD_PREFIX:-build-sanitize-}
FILTER='ComPortNaming.*:ComDevices.*:ComPortClosed.*:PtyPort.*:MMTimer*'
METER_FILTER='ReceptionTest.*:MetexEndToEnd.*:HidMeterPolling.*'

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

run_kind() {
  local kind=$1 flags dir=${PREFIX}$1
  case $kind in
    address) flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" ;;
    thread) flags="-fsanitize=thread" ;;
    *) echo "unknown sanitizer: $kind" >&2; return 2 ;;
  esac
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
  fi
  ninja -C "$dir" -j "$JOBS" test_hwframework test_meters
  echo "== $kind sanitizer: test_hwframework --gtest_filter=$FILTER (x$REPEAT)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    "$dir/tests/test_hwframework" --gtest_filter="$FILTER" --gtest_repeat="$REPEAT" --gtest_brief=1
  echo "== $kind sanitizer: test_meters --gtest_filter=$METER_FILTER (x$REPEAT)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    "$dir/tests/test_meters" --gtest_filter="$METER_FILTER" --gtest_repeat="$REPEAT" --gtest_brief=1
}

case $KINDS in
  all) run_kind address && run_kind thread ;;
  *) run_kind "$KINDS" ;;
esac
echo "== sanitizer runs passed"
