#!/usr/bin/env bash
# WMV conversion side by side: Asfwright.dll (driven through the automation host with the
# program's default profile, index 10) and the ffmpeg command line at the same size, rate,
# codecs and bitrates (320 x 240, 30 fps, wmv2 at 300 kbit/s, wmav2 at 64 kbit/s 44.1 kHz
# stereo). The source is a generated 30 s 640 x 480 clip. Prints wall time and peak memory
# (/usr/bin/time -v) of both and their ratios.
# Usage: bench/wmv.sh [build directory]   (default: build; needs automate and Asfwright.dll)
set -euo pipefail
# shellcheck source=bench/lib.bash
source "$(cd "$(dirname "$0")" && pwd)/lib.bash"

build=${1:-build}
bin=$(cd "$build/bin" && pwd)
for f in "$bin/automate" "$bin/Asfwright.dll"; do
  [ -e "$f" ] || { echo "bench/wmv.sh: $f is missing: build the automate and Asfwright targets" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MORVANE_REGISTRY="$work/registry.reg"

echo "Making the source: 30 s, 640 x 480, 30 fps, with a tone..."
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=640x480:rate=30:duration=30,noise=alls=12:allf=t" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" -ac 2 \
  -c:v wmv2 -q:v 2 -c:a wmav2 -b:a 128k "$work/source.wmv"

echo "Asfwright (profile 10)..."
read -r asf_wall asf_rss < <(bench_measure "$work/asf.time" "$bin/automate" --register "$bin/Asfwright.dll" \
  Asfwright.AsfwrightObj put SourceFile="\"$work/source.wmv\"" put OutputFile="\"$work/asfwright.wmv\"" \
  put ProfileIndex=10 call StartConversion wait Complete 600)
grep -q 'event Error' "$work/asf.time.out" && { cat "$work/asf.time.out" >&2; exit 1; }

echo "ffmpeg -c:v wmv2 -c:a wmav2..."
read -r ff_wall ff_rss < <(bench_measure "$work/ff.time" ffmpeg -nostdin -v error -y -i "$work/source.wmv" \
  -s 320x240 -r 30 -c:v wmv2 -b:v 300k -maxrate 300k -bufsize 300k -g 150 \
  -c:a wmav2 -b:a 64k -ar 44100 -ac 2 "$work/ffmpeg.wmv")

describe() {
  ffprobe -v error -show_entries stream=codec_name,width,height,avg_frame_rate,sample_rate,channels:format=duration,size \
    -of compact=p=0 "$1" | tr '\n' ' '
}
echo
echo "asfwright.wmv: $(describe "$work/asfwright.wmv")"
echo "ffmpeg.wmv:    $(describe "$work/ffmpeg.wmv")"
echo
printf '%-12s %10s %14s\n' "" "wall (s)" "peak RSS (MB)"
awk -v aw="$asf_wall" -v ar="$asf_rss" -v fw="$ff_wall" -v fr="$ff_rss" 'BEGIN {
  printf "%-12s %10.2f %14.1f\n", "Asfwright", aw, ar / 1024
  printf "%-12s %10.2f %14.1f\n", "ffmpeg", fw, fr / 1024
  printf "ratio Asfwright / ffmpeg: wall %.2f, peak memory %.2f\n", (fw > 0 ? aw / fw : 0), (fr > 0 ? ar / fr : 0)
}'
