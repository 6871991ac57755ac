#!/usr/bin/env bash
# Soak: one process converts a short clip 100 times in a row with each encoder (AVI with DivX and
# MP3, AVI uncompressed, MPEG-1, WMV); resident memory must grow by less than 5 MB after the
# first ten jobs and the open descriptors must not grow. Prints one line per encoder.
# Usage: bench/soak.sh [build directory]   (SOAK_JOBS=N jobs, default 100)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MORVANE_REGISTRY="$work/registry.reg"
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=320x240:rate=25:duration=2" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -ac 2 \
  -c:v wmv2 -b:v 500k -c:a wmav2 -b:a 64k "$work/short.wmv"
"$build/bench/morvane-soak" "$work/short.wmv" "$work" "${SOAK_JOBS:-100}"
