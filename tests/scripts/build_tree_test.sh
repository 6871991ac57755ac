#!/usr/bin/env bash
# scripts/test and scripts/run, one after the other on the same build/, never reconfigure it
# with another build type (which rebuilds the whole tree); a new tree still gets each one's
# own type, and a type given on the command line still counts.
# cmake and ctest are stand-ins that record what they were asked; deps does nothing.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/scripts" "$work/bin"
cp "$scripts/run" "$scripts/test" "$scripts/build" "$work/tree/scripts/"
printf '#!/bin/sh\nexit 0\n' > "$work/tree/scripts/deps"
chmod +x "$work/tree/scripts/"*

# cmake: a configure writes the cache as the real one does (a build type once given stays);
# a build makes bin/morvane. A configure that changes the tree's type is logged as REBUILD.
cat > "$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
log=$STUB_LOG
if [ "$1" = "--build" ]; then
  mkdir -p "$2/bin"; printf '#!/bin/sh\necho started >> "%s"\n' "$log" > "$2/bin/morvane"; chmod +x "$2/bin/morvane"
  echo "build $2" >> "$log"; exit 0
fi
dir=""; type=""
while [ $# -gt 0 ]; do
  case "$1" in
    -B) dir=$2; shift ;;
    -DCMAKE_BUILD_TYPE=*) type=${1#-DCMAKE_BUILD_TYPE=} ;;
  esac
  shift
done
mkdir -p "$dir"
old=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$type" ] && [ -n "$old" ] && [ "$type" != "$old" ]; then echo "REBUILD $old -> $type" >> "$log"; fi
[ -z "$type" ] && type=$old
echo "CMAKE_BUILD_TYPE:STRING=$type" > "$dir/CMakeCache.txt"
echo "configure $dir $type" >> "$log"
STUB
printf '#!/bin/sh\necho "ctest $*" >> "$STUB_LOG"\n' > "$work/bin/ctest"
chmod +x "$work/bin/"*

export STUB_LOG=$work/log PATH="$work/bin:$PATH"
fail() { echo "FAIL: $*"; cat "$STUB_LOG"; exit 1; }
type_of() { sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$1/CMakeCache.txt"; }

# test first, then run, then test again: one type, no reconfiguring to another.
"$work/tree/scripts/test" >/dev/null
[ "$(type_of "$work/tree/build")" = RelWithDebInfo ] || fail "a new tree from scripts/test is not RelWithDebInfo"
"$work/tree/scripts/run" >/dev/null
"$work/tree/scripts/test" >/dev/null
grep -q REBUILD "$STUB_LOG" && fail "the build type changed between the two commands"
grep -q started "$STUB_LOG" || fail "scripts/run did not start the program"
[ "$(grep -c '^ctest' "$STUB_LOG")" = 2 ] || fail "scripts/test did not run the tests each time"

# run first on a new tree: Release, and test keeps it.
rm -rf "$work/tree/build"; : > "$STUB_LOG"
"$work/tree/scripts/run" >/dev/null
[ "$(type_of "$work/tree/build")" = Release ] || fail "a new tree from scripts/run is not Release"
"$work/tree/scripts/test" >/dev/null
grep -q REBUILD "$STUB_LOG" && fail "scripts/test reconfigured the tree scripts/run made"

# A type asked for on the command line is passed on.
"$work/tree/scripts/test" "$work/tree/build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
[ "$(type_of "$work/tree/build")" = Debug ] || fail "an explicit build type was not passed on"
echo "build tree shared: ok"
