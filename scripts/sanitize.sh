#!/usr/bin/env bash
# Runs groups of tests under the sanitizers, each sanitizer kind in a build directory of its own:
#   address: AddressSanitizer + UndefinedBehaviorSanitizer   (build-sanitize-address)
#   thread:  ThreadSanitizer                                 (build-sanitize-thread)
# Groups:
#   serial:    serial port object, shared port table, device table (pseudo-terminals), frame timer,
#              the serial meters' reception
#   kitfiles:  the kit's list files, image lists, compressed blocks, buffers and waves, with their
#              truncation and corruption sweeps                                   (address only)
#   tcp:       the TCP value channel (packets, loopback peers, two endpoints, a second program), the
#              plain TCP text component and the Modbus TCP and RTU components
#   midi:      the MIDI ports, drivers and device sharing with input injected from a thread of its
#              own, and the MIDI layer's fake devices
#   web:       the web link of the front-panel window and the web companion (a program of its own,
#              its parts and its limits) against loopback peers
#   exchange:  the data exchange between programs (frames, endpoints, a second program) and the
#              window messages to a receiver on a thread of its own
#   readers:   the fuzz targets' corpus replay (project, INI, library, recorder, state and
#              front-panel settings files, the companion's requests, the web link, the peers'
#              and devices' answers, program images, the update listing, sample and memory
#              files)                                                             (address only)
#   userlib:   the user-library component with test libraries that fill names and text buffers to
#              the last byte without a terminator                                 (address only)
#   easybus:   the EasyBus driver's transfer threads, their results and a run stop during a transfer
#   all:       every test executable through ctest, once, in the surroundings ./test.sh gives
#              (address only; not part of the default groups)
# In place of a group, a test executable by its name under tests/ with an optional GoogleTest
# filter after a colon builds and runs only that one, under either sanitizer, e.g.
#   scripts/sanitize.sh thread 'test_protocols:TcpTest.*'    scripts/sanitize.sh address fuzz/test_fuzzcorpus
#
# Usage: scripts/sanitize.sh [address|thread|all] [group|executable[:filter]...]
#        (default: all kinds, every group)
# Environment: JOBS (parallel compile jobs and ctest jobs, default 3), REPEAT (test repetitions,
#              default 3; the group "all" runs once), SANITIZE_BUILD_PREFIX (default build-sanitize-).
# Exit code 0 when every run passed without a sanitizer report. The build directories are kept, so
# a second run only rebuilds what changed. Only the chosen test executables are built, with the
# libraries they link (the group "all" builds the whole tree); the first build takes a while.
set -euo pipefail
cd "$(dirname "$0")/.."

KINDS=${1:-all}
shift || true
GROUPS_WANTED=("$@")
if [ ${#GROUPS_WANTED[@]} -eq 0 ]; then GROUPS_WANTED=(serial kitfiles tcp midi web exchange readers userlib easybus); fi
JOBS=${JOBS:-3}
REPEAT=${REPEAT:-3}
PREFIX=${SANITIZE_BUILD_PREFIX:-build-sanitize-}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export FONTCONFIG_FILE=$(pwd)/tests/fonts/fonts.conf
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
# Qt and the other system libraries are not built with ThreadSanitizer: the checker cannot see their
# own locks, so what their internal threads (Qt's raster thread pool, its proxy lookup) copy, allocate
# and free looks unordered to it. ignore_noninstrumented_modules leaves out the memory accesses made
# inside those libraries (through memcpy, malloc, free, ...) and keeps checking every access of our
# own code and every lock from anywhere.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$(pwd)/scripts/tsan.supp"

# group -> "kinds|executable (under tests/) filter" lines
group_runs() {
  case $1 in
    serial)
      echo "address thread|test_hwframework ComPortNaming.*:ComDevices.*:ComPortClosed.*:PtyPort.*:MMTimer*"
      echo "address thread|test_meters ReceptionTest.*:MetexEndToEnd.*:HidMeterPolling.*" ;;
    kitfiles)
      echo "address|test_uikit KitImageList.*:KitDib.*:KitCompress.*:KitBuffer*:KitWave*:KitBitmapList*:KitContainer*:KitList*" ;;
    tcp)
      echo "address thread|test_protocols NetworkThread.*:TcpPacket.*:TcpTest.*:TcpSettings.*:PureTcp*:Modbus*:NetAvr*" ;;
    midi)
      echo "address thread|test_protocols MidiNumbers.*:SendPortTest.*:ReceivePortTest.*:MidiTest.*:AlsaMidi*"
      echo "address thread|test_platform MidiMessages.*:FakeMidi.*" ;;
    web)
      echo "address thread|test_frontpanel WebPublishing*:WebCompanion*" ;;
    exchange)
      echo "address thread|test_platform DdeFrames.*:EndpointTest.*:DdeServerEndpoint.*:DdeConversation.*"
      echo "address thread|test_system DdeTest.*:DdeClientRecord.*:WindowMessage*" ;;
    readers)
      echo "address|fuzz/test_fuzzcorpus *" ;;
    userlib)
      echo "address|test_system UserLibrary.*" ;;
    easybus)
      echo "address thread|test_modules EasyBus*" ;;
    all)
      echo "address|ctest" ;;
    test_*|*/test_*)
      local exe=${1%%:*} filter='*'
      [[ $1 == *:* ]] && filter=${1#*:}
      echo "address thread|$exe $filter" ;;
    *) echo "unknown group: $1" >&2; return 2 ;;
  esac
}

# Every test of a build directory, through ./test.sh (its locale, time zone, home and temporary
# folder), with the sanitizer options set here.
run_ctest() {
  echo "== address sanitizer: every test (ctest -j $JOBS)"
  BUILD_DIR=$1 ./test.sh -j "$JOBS"
}

run_kind() {
  local kind=$1 flags dir=${PREFIX}$1 g line kinds exe filter
  case $kind in
    address) flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" ;;
    thread) flags="-fsanitize=thread" ;;
    *) echo "unknown sanitizer: $kind" >&2; return 2 ;;
  esac
  local runs=() targets=() everything=0
  for g in "${GROUPS_WANTED[@]}"; do
    while IFS= read -r line; do
      kinds=${line%%|*}
      [[ " $kinds " == *" $kind "* ]] || continue
      runs+=("${line#*|}")
      exe=${line#*|}; exe=${exe%% *}; exe=${exe##*/}
      if [ "$exe" = ctest ]; then everything=1; continue; fi
      [[ " ${targets[*]-} " == *" $exe "* ]] || targets+=("$exe")
    done < <(group_runs "$g")
  done
  [ ${#runs[@]} -gt 0 ] || return 0
  if [ ! -f "$dir/build.ninja" ]; then
    # -O1 with line tables only: the checks see the same accesses, and the compile (most of the
    # time such a run takes) is cheaper than at -O2 with full debug information.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
  fi
  if [ $everything = 1 ]; then ninja -C "$dir" -j "$JOBS"; else ninja -C "$dir" -j "$JOBS" "${targets[@]}"; fi
  local run
  for run in "${runs[@]}"; do
    exe=${run%% *}; filter=${run#* }
    if [ "$exe" = ctest ]; then run_ctest "$dir"; continue; fi
    echo "== $kind sanitizer: $exe --gtest_filter=$filter (x$REPEAT)"
    "$dir/tests/$exe" --gtest_filter="$filter" --gtest_repeat="$REPEAT" --gtest_brief=1
  done
}

case $KINDS in
  all) run_kind address && run_kind thread ;;
  *) run_kind "$KINDS" ;;
esac
echo "== sanitizer runs passed"
