#!/usr/bin/env bash
# Fuzzes the readers (project/macro/packaged, INI, component library, recorder file with its chart
# painting, the web companion's requests with its program link, the program's side of the web
# link, the components' state files, the front panel's settings files, the peers' and devices' answers, program images, the update listing,
# sample and memory files; tests/fuzz/FuzzTargets.h lists them) with libFuzzer for a while each, in a clang build of its own (build-fuzz, AddressSanitizer + UndefinedBehaviorSanitizer).
# The working corpus starts from the seeds the program writes and the inputs kept in
# tests/fuzz/corpus/; it grows in build-fuzz/corpus/<target>/. A crash, leak or hang stops that
# target and its input lands in build-fuzz/crashes/<target>/: copy it into tests/fuzz/corpus/<target>/
# once the fault is mended, so that ./test.sh replays it from then on.
# With KEEP=1, what a target's run found that the seeds and the kept inputs do not reach is then
# minimised (libFuzzer's -merge=1) into tests/fuzz/corpus/<target>/, to be committed with the code.
#
# Usage: scripts/fuzz.sh [seconds per target, default 300; 0 builds the programs and runs none] [target...]
#        (targets: project ini library recorder companion weblink states settings snmp netavr midi meters
#         modules intelhex update modbus tcppacket exchange timeswitch sample memory)
# Environment: JOBS (parallel compile jobs, default 3), FUZZ_BUILD (default build-fuzz), KEEP (1:
#              minimise the finds into tests/fuzz/corpus/), NEMRIX_WERROR (ON: a warning is an error,
#              as in CI, which builds the programs in the 0-second mode).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-300}
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  TARGETS=(project ini library recorder companion weblink states settings snmp netavr midi meters modules intelhex update
           modbus tcppacket exchange timeswitch sample memory)
fi
JOBS=${JOBS:-3}
DIR=${FUZZ_BUILD:-build-fuzz}

command -v clang++ > /dev/null || { echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
# NEMRIX_CHECKED_PINS: the pin lists check every indexed access (an index outside a list stops the
# target like a sanitizer finding).
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined -DNEMRIX_CHECKED_PINS"
if [ ! -f "$DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEMRIX_FUZZ=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" ${NEMRIX_WERROR:+-DNEMRIX_WERROR=$NEMRIX_WERROR} >/dev/null
elif [ -n "${NEMRIX_WERROR:-}" ]; then
  cmake -S . -B "$DIR" -DNEMRIX_WERROR="$NEMRIX_WERROR" >/dev/null
fi
# The build runs the instrumented seed writer too, so the surroundings come first.
export QT_QPA_PLATFORM=offscreen
export FONTCONFIG_FILE=$(pwd)/tests/fonts/fonts.conf
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
builds=(mkfuzzseeds nemrix_fuzzseeds)
for t in "${TARGETS[@]}"; do builds+=("fuzz_$t"); done
ninja -C "$DIR" -j "$JOBS" "${builds[@]}"
[ "$SECONDS_PER_TARGET" != 0 ] || exit 0

# Absolute paths: opening a project makes its folder the current one.
root=$(pwd)
case $DIR in /*) ;; *) DIR=$root/$DIR ;; esac
status=0
for t in "${TARGETS[@]}"; do
  corpus=$DIR/corpus/$t
  crashes=$DIR/crashes/$t
  mkdir -p "$corpus" "$crashes"
  # libFuzzer stops at a corpus folder that is not there: a target with no kept input yet starts
  # from the seeds alone.
  kept=()
  [ -d "$root/tests/fuzz/corpus/$t" ] && kept=("$root/tests/fuzz/corpus/$t")
  echo "== fuzzing the $t reader for $SECONDS_PER_TARGET s"
  if ! "$DIR/tests/fuzz/fuzz_$t" "$corpus" "$DIR/tests/fuzz/seeds/$t" "${kept[@]}" \
      -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=3072 -max_len=262144 \
      -artifact_prefix="$crashes/" -print_final_stats=1; then
    echo "== $t: a fault was found; its input is in $crashes/" >&2
    status=1
    continue
  fi
  [ "${KEEP:-0}" = 1 ] || continue
  # The seeds and the kept inputs first: of the working corpus only what reaches more joins them.
  merged=$(mktemp -d)
  for f in "$DIR/tests/fuzz/seeds/$t"/* "$root/tests/fuzz/corpus/$t"/*; do
    [ -f "$f" ] && cp "$f" "$merged/known-$(basename "$f")"
  done
  "$DIR/tests/fuzz/fuzz_$t" -merge=1 -timeout=20 -rss_limit_mb=3072 -max_len=262144 "$merged" "$corpus" \
    > "$DIR/merge-$t.log" 2>&1 || { echo "== $t: the merge failed (see $DIR/merge-$t.log)" >&2; status=1; }
  mkdir -p "$root/tests/fuzz/corpus/$t"
  find "$merged" -type f ! -name 'known-*' -exec cp {} "$root/tests/fuzz/corpus/$t/" \;
  rm -rf "$merged"
  echo "== $t: tests/fuzz/corpus/$t holds $(ls "$root/tests/fuzz/corpus/$t" | wc -l) inputs"
done
exit $status
