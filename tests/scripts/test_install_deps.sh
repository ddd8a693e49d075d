#!/usr/bin/env bash
# scripts/install-deps.sh on a machine that has every package: it prints nothing and calls no
# package manager; every name it asks for is a package the package database knows. With one
# package missing it installs just that one. The package managers are stand-ins that only record
# their calls.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
for tool in apt-get apt aptitude sudo; do
  cat > "$scratch/bin/$tool" <<STUB
#!/usr/bin/env bash
echo "$tool \$*" >> "$scratch/calls"
if [ "$tool" = sudo ]; then exec "\$@"; fi
exit 0
STUB
  chmod +x "$scratch/bin/$tool"
done
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every name in the list is a real package (installed here, as test.sh installed them).
names=$(sed -n '/^PKGS=(/,/^)/p' "$root/scripts/install-deps.sh" | sed '1d;$d' | tr -s ' \t' '\n' | sed '/^$/d')
[ -n "$names" ] || fail "no package list found"
for p in $names; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] || fail "$p is not an installed package"
done

# Everything installed: no output, no package manager, twice.
for run in 1 2; do
  out=$(PATH="$scratch/bin:$PATH" "$root/scripts/install-deps.sh" 2>&1) || fail "run $run failed: $out"
  [ -z "$out" ] || fail "run $run printed: $out"
done
[ ! -e "$scratch/calls" ] || fail "a package manager was called: $(cat "$scratch/calls")"

# One package missing: the package lists are refreshed and only that package is installed.
# (sed reads all its input: an early exit would make the writer die of SIGPIPE under pipefail)
missing=$(printf '%s\n' "$names" | sed -n 1p)
cat > "$scratch/bin/dpkg-query" <<STUB
#!/usr/bin/env bash
for a in "\$@"; do last=\$a; done
if [ "\$last" = "$missing" ]; then exit 1; fi
exec /usr/bin/dpkg-query "\$@"
STUB
chmod +x "$scratch/bin/dpkg-query"
PATH="$scratch/bin:$PATH" "$root/scripts/install-deps.sh" > /dev/null 2>&1 || fail "install run failed"
grep -q "apt-get update" "$scratch/calls" || fail "no update: $(cat "$scratch/calls")"
grep -E "apt-get install .* $missing\$" "$scratch/calls" > /dev/null || fail "not installed: $(cat "$scratch/calls")"
[ "$(grep -c 'apt-get install' "$scratch/calls")" = 1 ] || fail "more than one install: $(cat "$scratch/calls")"
echo "ok"
