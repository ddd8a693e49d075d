#!/usr/bin/env bash
# ./nemrix.sh on an up-to-date build starts the program straight away: the package check and the
# build run at the first start and after a change to a source, never in between. The package and
# build scripts are stand-ins that record their calls; the program is one that prints its
# arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree="$scratch/tree"
mkdir -p "$tree/scripts" "$tree/src" "$tree/app" "$tree/tools" "$tree/cmake"
cp "$root/nemrix.sh" "$tree/"
touch "$tree/CMakeLists.txt" "$tree/src/unit.cpp"
cat > "$tree/scripts/install-deps.sh" <<STUB
#!/usr/bin/env bash
echo deps >> "$scratch/calls"
STUB
cat > "$tree/scripts/build.sh" <<STUB
#!/usr/bin/env bash
echo "build \$*" >> "$scratch/calls"
mkdir -p build/nemrix
printf '#!/usr/bin/env bash\necho "started \$*"\n' > build/nemrix/nemrix
chmod +x build/nemrix/nemrix
STUB
chmod +x "$tree/scripts/"*.sh "$tree/nemrix.sh"
# File times in whole seconds on some file systems: the sources are older than any mark.
touch -d '2 minutes ago' "$tree/CMakeLists.txt" "$tree/src/unit.cpp" "$tree/src" "$tree/nemrix.sh" \
  "$tree/scripts/install-deps.sh" "$tree/scripts/build.sh"

run() { : > "$scratch/calls"; (cd "$scratch" && "$tree/nemrix.sh" "$@" 2>/dev/null); }

out=$(run --version)
[ "$out" = "started --version" ] || fail "first start printed '$out'"
[ "$(cat "$scratch/calls")" = $'deps\nbuild nemrix' ] || fail "first start: $(cat "$scratch/calls")"

out=$(run --version)
[ "$out" = "started --version" ] || fail "second start printed '$out'"
[ ! -s "$scratch/calls" ] || fail "an up-to-date start ran: $(cat "$scratch/calls")"

# A changed source builds again, and so does a new file in a source folder.
# A change after the last build: the mark made a minute ago, the file half a minute ago.
changed() {
  touch -d "@$(( $(date +%s) - 60 ))" "$tree/build/.nemrix-ready"
  touch -d "@$(( $(date +%s) - 30 ))" "$@"
}
changed "$tree/src/unit.cpp"
out=$(run a b)
[ "$out" = "started a b" ] || fail "start after a change printed '$out'"
[ "$(cat "$scratch/calls")" = $'deps\nbuild nemrix' ] || fail "after a change: $(cat "$scratch/calls")"
out=$(run)
[ ! -s "$scratch/calls" ] || fail "up to date again, yet: $(cat "$scratch/calls")"
changed "$tree/app/new.cpp" "$tree/app"
run > /dev/null
[ "$(cat "$scratch/calls")" = $'deps\nbuild nemrix' ] || fail "a new file was not built: $(cat "$scratch/calls")"

# A missing program builds again.
rm "$tree/build/nemrix/nemrix"
run > /dev/null
[ "$(cat "$scratch/calls")" = $'deps\nbuild nemrix' ] || fail "a missing program was not built"
echo "nemrix.sh starts at once when up to date"
