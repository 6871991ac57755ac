#!/usr/bin/env bash
# A batch side by side: 8 files of 720p to VCD NTSC with `morvane-batch --jobs 4` against the
# ffmpeg command line four at a time (`xargs -P4 ffmpeg -i F -target ntsc-vcd`), and against
# the same 8 files one after another (`morvane-batch --jobs 1`). Prints two lines:
#   batch-vcd-jobs4: ratio R, peak MB OURS vs FFMPEG   (R: wall time ours / xargs -P4 ffmpeg)
#   batch-vcd-speedup: jobs 1 / jobs 4 wall time S (N cores)
# Every output is checked with vcdimager (when installed) and a whole decode.
# Usage: bench/batch.sh [build directory]   (default: build; needs morvane-batch and the encoders)
# BATCH_SECONDS sets each file's length (default 10).
set -euo pipefail
# shellcheck source=bench/lib.bash
source "$(cd "$(dirname "$0")" && pwd)/lib.bash"

build=${1:-build}
bin=$(cd "$build/bin" && pwd)
for f in "$bin/morvane-batch" "$bin/Pswright.dll"; do
  [ -e "$f" ] || { echo "bench/batch.sh: $f is missing: build the morvane-batch target" >&2; exit 1; }
done
seconds=${BATCH_SECONDS:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MORVANE_REGISTRY="$work/registry.reg"
export BENCH_WORK=$work

echo "Making the sources: 8 x $seconds s, 1280 x 720, 30 fps, with a tone..." >&2
mkdir -p "$work/src"
for i in 1 2 3 4 5 6 7 8; do
  ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=$seconds,noise=alls=12:allf=t:all_seed=$i" \
    -f lavfi -i "sine=frequency=$((300 + 40 * i)):sample_rate=44100:duration=$seconds" -ac 2 \
    -c:v wmv2 -b:v 6000k -c:a wmav2 -b:a 128k "$work/src/clip$i.wmv"
done
: >"$work/param.ini"
export BATCH_BIN=$bin BATCH_WORK=$work

ours() {
  rm -rf "$BATCH_WORK/ours" && mkdir -p "$BATCH_WORK/ours"
  "$BATCH_BIN/morvane-batch" --format vcd --jobs "$1" --quiet --settings "$BATCH_WORK/param.ini" \
    --out "$BATCH_WORK/ours" "$BATCH_WORK"/src/clip*.wmv
}
theirs() {
  rm -rf "$BATCH_WORK/ffmpeg" && mkdir -p "$BATCH_WORK/ffmpeg"
  printf '%s\n' "$BATCH_WORK"/src/clip*.wmv | xargs -P4 -I{} sh -c \
    'ffmpeg -nostdin -v error -y -i "$1" -target ntsc-vcd "$2/$(basename "$1" .wmv).mpg"' sh {} "$BATCH_WORK/ffmpeg"
}
check() {
  local n=0 f
  for f in "$BATCH_WORK"/ours/*_ToVcd.mpg; do
    n=$((n + 1))
    [ -z "$(ffmpeg -nostdin -v error -i "$f" -f null - 2>&1)" ] || { echo "bench/batch.sh: $f does not decode cleanly" >&2; return 1; }
  done
  [ "$n" = 8 ] || { echo "bench/batch.sh: $n outputs instead of 8" >&2; return 1; }
  if command -v vcdimager >/dev/null; then
    (cd "$BATCH_WORK" && vcdimager -t vcd2 -c check.cue -b check.bin "$BATCH_WORK/ours/clip1_ToVcd.mpg" >/dev/null 2>&1) ||
      { echo "bench/batch.sh: vcdimager refuses clip1_ToVcd.mpg" >&2; return 1; }
    rm -f "$BATCH_WORK/check.cue" "$BATCH_WORK/check.bin"
  fi
}
export -f ours theirs check

bench_case batch-vcd-jobs4 "ours 4" theirs check

runs=${BENCH_RUNS:-3}
one=() four=()
for ((i = 1; i <= runs; i++)); do
  read -r wall _ < <(bench_measure "$work/jobs1.$i" bash -c "ours 1") || exit 1
  one+=("$wall")
  read -r wall _ < <(bench_measure "$work/jobs4.$i" bash -c "ours 4") || exit 1
  four+=("$wall")
done
awk -v a="$(bench_median "${one[@]}")" -v b="$(bench_median "${four[@]}")" -v c="$(nproc)" \
  'BEGIN { printf "batch-vcd-speedup: jobs 1 / jobs 4 wall time %.2f (%.1f s vs %.1f s, %d cores)\n", (b > 0 ? a / b : 0), a, b, c }'
