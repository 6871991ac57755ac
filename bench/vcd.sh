#!/usr/bin/env bash
# VCD NTSC conversion side by side: Pswright.dll (driven through the automation host as the
# program sets up a VCD job: TargetType 1, Multiplex true, the whole source) and the ffmpeg
# command line with "-target ntsc-vcd", on the same generated 30 s 640 x 480 source. Prints wall
# time and peak memory (/usr/bin/time -v) of both and their ratios; both results are checked
# with vcdimager when it is installed.
# Usage: bench/vcd.sh [build directory]   (default: build; needs automate and Pswright.dll)
set -euo pipefail
# shellcheck source=bench/lib.bash
source "$(cd "$(dirname "$0")" && pwd)/lib.bash"

build=${1:-build}
bin=$(cd "$build/bin" && pwd)
for f in "$bin/automate" "$bin/Pswright.dll"; do
  [ -e "$f" ] || { echo "bench/vcd.sh: $f is missing: build the automate and Pswright targets" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MORVANE_REGISTRY="$work/registry.reg"

echo "Making the source: 30 s, 640 x 480, 30 fps, with a tone..."
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=640x480:rate=30:duration=30,noise=alls=12:allf=t" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" -ac 2 \
  -c:v wmv2 -q:v 2 -c:a wmav2 -b:a 128k "$work/source.wmv"

echo "Pswright (TargetType 1, VCD NTSC)..."
read -r psw_wall psw_rss < <(bench_measure "$work/psw.time" "$bin/automate" --register "$bin/Pswright.dll" \
  Pswright.PswrightObj put Multiplex=true put AlternateMode=false put SourceFile="\"$work/source.wmv\"" \
  put TargetType=1 put VariableBitrate=false put OutputFile="\"$work/pswright.mpg\"" \
  put StartTime=0 put EndTime=30 call StartConversion wait Complete 600)
grep -q 'event Error' "$work/psw.time.out" && { cat "$work/psw.time.out" >&2; exit 1; }

echo "ffmpeg -target ntsc-vcd..."
read -r ff_wall ff_rss < <(bench_measure "$work/ff.time" ffmpeg -nostdin -v error -y -i "$work/source.wmv" \
  -target ntsc-vcd "$work/ffmpeg.mpg")

describe() {
  ffprobe -v error -show_entries stream=codec_name,width,height,avg_frame_rate,sample_rate,channels:format=duration,size \
    -of compact=p=0 "$1" | tr '\n' ' '
}
check() {
  command -v vcdimager >/dev/null || { echo "(vcdimager not installed)"; return; }
  local out
  out=$(cd "$work" && vcdimager -t vcd2 -c "$work/check.cue" -b "$work/check.bin" "$1" 2>&1) || { echo "vcdimager FAILED: $out"; return; }
  rm -f "$work/check.cue" "$work/check.bin"
  if echo "$out" | grep -q '++ WARN:'; then echo "vcdimager warns: $(echo "$out" | grep '++ WARN:' | tr '\n' ' ')"; else echo "vcdimager -t vcd2: ok"; fi
}
echo
echo "pswright.mpg: $(describe "$work/pswright.mpg")"
echo "              $(check "$work/pswright.mpg")"
echo "ffmpeg.mpg:   $(describe "$work/ffmpeg.mpg")"
echo "              $(check "$work/ffmpeg.mpg")"
echo
printf '%-12s %10s %14s\n' "" "wall (s)" "peak RSS (MB)"
awk -v pw="$psw_wall" -v pr="$psw_rss" -v fw="$ff_wall" -v fr="$ff_rss" 'BEGIN {
  printf "%-12s %10.2f %14.1f\n", "Pswright", pw, pr / 1024
  printf "%-12s %10.2f %14.1f\n", "ffmpeg", fw, fr / 1024
  printf "ratio Pswright / ffmpeg: wall %.2f, peak memory %.2f\n", (fw > 0 ? pw / fw : 0), (fr > 0 ? pr / fr : 0)
}'
