#!/usr/bin/env bash
# Every ELF file of the build tree (and of a tree installed from it) finds its libraries
# through $ORIGIN-based or absolute search-path entries only. An empty entry searches the
# current folder and a relative one a folder below it: a library dropped where the user starts
# the program would then be loaded and run.
# Usage: check_runpath.sh BUILD_DIR
set -euo pipefail
build=${1:?build directory}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
checked=0

# Reads each file's RUNPATH and RPATH from its dynamic section.
check_tree() {
  local tree=$1 file entries entry
  while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    while IFS= read -r entries; do
      # An empty list is an empty entry too.
      IFS=: read -r -a list <<<"$entries"
      [ "${entries: -1}" = ":" ] && list+=("")
      [ ${#list[@]} -eq 0 ] && list=("")
      for entry in "${list[@]}"; do
        case "$entry" in
          '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'* | /*) ;;
          *)
            echo "FAIL: ${file#"$tree"/}: search path [$entries] has the entry '$entry'"
            failures=$((failures + 1))
            break
            ;;
        esac
      done
    done < <(LC_ALL=C readelf -d --wide "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*: \[\(.*\)\]$/\2/p')
  done < <(find "$tree" -type f \( -name '*.so' -o -name '*.so.*' -o -name '*.dll' -o -name '*.ax' -o -perm -u+x \) \
             -not -path '*/CMakeFiles/*' -print0)
}

for dir in bin tests; do
  [ -d "$build/$dir" ] && check_tree "$build/$dir"
done
built=$checked
echo "build tree: $built ELF files"
[ "$built" -gt 0 ] || { echo "FAIL: no ELF file in $build/bin"; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || {
  cat "$tmp/install.log"
  echo "FAIL: cmake --install"
  exit 1
}
checked=0
check_tree "$tmp/prefix"
echo "installed tree: $checked ELF files"
[ "$checked" -gt 0 ] || { echo "FAIL: nothing installed"; exit 1; }
[ "$failures" -eq 0 ]
