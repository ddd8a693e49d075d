#!/usr/bin/env bash
# A header that changes while a compile runs (a merge or a checkout in the middle of a build) must
# not leave the cache an object of the old header filed under the new one: a later compile of the
# new header would take that object, and a class whose members changed then has two layouts in one
# program. The compile goes through the build's own ccache launcher (its sloppiness and depend
# mode), with a cache folder of this test's own; a compiler wrapper changes the header after the
# compiler has read it, before ccache looks at it.
#   usage: test_build_cache_race.sh [launcher...]   (the build's compiler launcher, word by word)
set -euo pipefail
launch=("$@")
if [ ${#launch[@]} -eq 0 ] || ! printf '%s\n' "${launch[@]}" | grep -q 'ccache$'; then
  echo "build cache: the build compiles without ccache, nothing to check"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/cache"
unset CCACHE_DISABLE CCACHE_RECACHE CCACHE_READONLY || true
mkdir -p "$work/bin" "$work/src"
real=$(command -v c++)
# The compiler wrapper: compiles, then changes the header as a merge would meanwhile.
cat >"$work/bin/g++" <<EOF
#!/usr/bin/env bash
"$real" "\$@" || exit \$?
if [ -f "$work/src/change" ]; then
  rm -f "$work/src/change"
  echo 'int layout_after;' >"$work/src/unit.h"
fi
EOF
chmod +x "$work/bin/g++"
echo 'int layout_before;' >"$work/src/unit.h"
printf '#include "unit.h"\nint unit() { return 0; }\n' >"$work/src/unit.cpp"

compile() {
  (cd "$work" && "${launch[@]}" "$work/bin/g++" -O1 -MD -MF "$work/unit.o.d" -o "$work/unit.o" -c "$work/src/unit.cpp")
}
touch "$work/src/change"
compile
nm "$work/unit.o" | grep -q layout_before || { echo "FAIL: the first compile did not read the header" >&2; exit 1; }
# The header now says layout_after; the object of the next compile must say so too.
compile
if nm "$work/unit.o" | grep -q layout_after; then
  echo "build cache: a header changed during a compile leaves no stale object"
  exit 0
fi
echo "FAIL: the cache handed out an object of the header as it was before it changed during the compile" >&2
exit 1
