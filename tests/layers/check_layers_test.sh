#!/usr/bin/env bash
# scripts/check-layers against small trees, one case each: a file with one include, and the
# line the check must print for it ("" when the include is allowed and the check passes);
# then a program directory whose component links the window layer and, through the media
# layer, Qt.
# Usage: check_layers_test.sh SCRIPTS_DIR
set -euo pipefail
check=${1:?scripts directory}/check-layers
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# The tree every case starts from: a header in each layer and in a few product folders.
base() {
  local root=$1 f
  for f in platform/com/c.h platform/win/w.h platform/media/m.h platform/ui/u.h components/common/stock.h \
           components/pswright/PswrightObj.h program/workbench/ConverterDlg.h program/settings/PanelRules.h \
           riffwright/engine/Engine.h; do
    mkdir -p "$root/$(dirname "$f")"
    echo '#pragma once' >"$root/$f"
  done
  # A media header that brings FFmpeg in through another.
  printf '#include <libavutil/rational.h>\n' >"$root/platform/media/ff.h"
  printf '#include "media/m.h"\n#include "media/ff.h"\n' >"$root/platform/media/wrap.h"
}

# file | include line | expected output line ("" = passes)
cases=(
  'program/workbench/a.cpp|#include "media/m.h"|includes "media/m.h" of platform/media: program may use com, ui, win only'
  'riffwright/engine/a.cpp|#include "ui/u.h"|of platform/ui: riffwright may use com, media, win only'
  'components/pswright/a.cpp|#include "ui/u.h"|of platform/ui: components/pswright may use com, media, win only'
  'platform/ui/a.cpp|#include "media/m.h"|of platform/media: platform/ui may use com, ui, win only'
  'platform/win/a.cpp|#include "media/m.h"|of platform/media: platform/win may use com, win only'
  'platform/com/a.cpp|#include "win/w.h"|of platform/win: platform/com may use com only'
  'tools/automate/a.cpp|#include <media/m.h>|of platform/media: tools/automate may use com, win only'
  'program/workbench/a.cpp|#include "ui/u.h"|'
  'tests/media/a.cpp|#include "ui/u.h"|'
  'components/asfwright/a.cpp|#include "pswright/PswrightObj.h"|(components/pswright/PswrightObj.h): components/asfwright may not use components/pswright'
  'components/asfwright/a.cpp|#include "common/stock.h"|'
  'program/workbench/a.cpp|#include "../../riffwright/engine/Engine.h"|program may not use riffwright'
  'tools/batch/a.cpp|#include "workbench/ConverterDlg.h"|(program/workbench/ConverterDlg.h): tools/batch may not use program'
  'tools/batch/a.cpp|#include "settings/PanelRules.h"|'
  'components/tessel/a.cpp|#include <libavutil/rational.h>|includes FFmpeg'"'"'s <libavutil/rational.h>: only platform/media may'
  'program/a.h|#include <libswscale/swscale.h>|includes FFmpeg'"'"'s <libswscale/swscale.h>'
  'platform/media/a.cpp|#include <libavcodec/avcodec.h>|'
  'riffwright/engine/a.cpp|#include "media/wrap.h"|which brings in FFmpeg'"'"'s <libavutil/rational.h> (platform/media/wrap.h -> platform/media/ff.h): only platform/media may'
  'tests/media/a.cpp|#include "media/wrap.h"|'
  'fuzz/a.cpp|#include <libavformat/avformat.h>|'
  'riffwright/component/a.cpp|#include <QWidget>|includes Qt'"'"'s <QWidget>: only platform/ui, program/ and tests may'
  'platform/media/a.cpp|#include <QtCore/QString>|includes Qt'"'"'s <QtCore/QString>'
  'program/widgets/a.cpp|#include <QWidget>|'
  'tests/ui/a.cpp|#include <QtTest>|'
  'program/workbench/a.cpp|#include <queue>|'
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  n=$((n + 1))
  root=$tmp/case$n
  base "$root"
  mkdir -p "$root/$(dirname "$file")"
  printf '%s\n' "$line" >"$root/$file"
  status=0
  output=$("$check" --root "$root" 2>&1) || status=$?
  if [ -z "$expected" ]; then
    [ $status -eq 0 ] && continue
    echo "FAIL: $file: '$line' should pass; the check said:"
  elif [ $status -eq 1 ] && grep -F -- "$file:1: " <<<"$output" | grep -qF -- "$expected"; then
    continue
  else
    echo "FAIL: $file: '$line' should print \"$file:1: ...$expected\" and fail ($status); the check said:"
  fi
  echo "$output" | sed 's/^/  /'
  failures=$((failures + 1))
done

# A cycle among the program's units fails; the header and its own source are one unit.
root=$tmp/cycle
base "$root"
printf '#include "workbench/B.h"\n' >"$root/program/workbench/A.h"
printf '#pragma once\n' >"$root/program/workbench/B.h"
printf '#include "workbench/B.h"\n#include "workbench/A.h"\n' >"$root/program/workbench/B.cpp"
printf '#include "workbench/A.h"\n' >"$root/program/workbench/A.cpp"
status=0
output=$("$check" --root "$root" 2>&1) || status=$?
if [ $status -ne 1 ] || ! grep -qF "include cycle of 2 units: program/workbench/A, program/workbench/B" <<<"$output"; then
  echo "FAIL: the cycle A.h -> B.h, B.cpp -> A.h was not reported ($status):"
  echo "$output" | sed 's/^/  /'
  failures=$((failures + 1))
fi

# Links: a component that links the window layer itself and Qt through the media layer,
# another that links FFmpeg itself (the media layer may).
bin=$tmp/bin
mkdir -p "$bin"
echo 'int f() { return 0; }' >"$tmp/f.c"
build() { cc -shared -fPIC -Wl,--no-as-needed -o "$bin/$1" "$tmp/f.c" -L"$bin" "${@:2}"; }
build libQt6Fake.so
build libavcodec.so
build libmorvane_com.so
build libmorvane_ui.so -lmorvane_com
build libmorvane_media.so -lmorvane_com -lQt6Fake -lavcodec
build Riffwright.dll -lmorvane_media -lmorvane_ui -lmorvane_com
build Pswright.dll -lmorvane_media -lavcodec
status=0
output=$("$check" --root "$tmp/cycle/platform/.." --bin "$bin" 2>&1) || status=$?
for want in "Riffwright.dll: links libmorvane_ui.so: riffwright may not use platform/ui" \
            "Riffwright.dll: links libQt6Fake.so: only platform/ui and the program may use Qt" \
            "libmorvane_media.so: links libQt6Fake.so" \
            "Pswright.dll: links libavcodec.so: only platform/media may use FFmpeg"; do
  if [ $status -ne 1 ] || ! grep -qF "$want" <<<"$output"; then
    echo "FAIL: the links check should print \"$want\" ($status):"
    echo "$output" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
done
if grep -q "libmorvane_ui.so: links\|libmorvane_media.so: links libavcodec\|Riffwright.dll: links libavcodec" <<<"$output"; then
  echo "FAIL: the window layer may link the component model, and only the media layer FFmpeg:"
  echo "$output" | sed 's/^/  /'
  failures=$((failures + 1))
fi

echo "check_layers_test: $n include cases, a cycle and a program directory; $failures failed"
[ $failures -eq 0 ]
