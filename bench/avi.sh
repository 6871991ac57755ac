#!/usr/bin/env bash
# AVI conversions through Riffwright.dll (driven by the automation host as the program drives
# it) and the same conversions with the ffmpeg command line: the source's size and rate
# (720 x 480, 30 fps), 0 to 20 s, and the compressors' default settings:
#   avi-uncompressed  no compression: RGB32 DIB (a 32-bit display's grabber type) + PCM
#   avi-divx-mp3      MPEG-4 "DivX" 1000 kbit/s, key frame every 250 + MP3 128 kbit/s 44.1 kHz stereo
#   avi-mjpeg-pcm     Motion JPEG at quality 90 (quantiser 4) + PCM 16-bit 44.1 kHz stereo
# Usage: bench/avi.sh [build directory]   (bench/run calls it; alone it makes its own source)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bin=$build/bin
# shellcheck source=bench/lib.bash
source "$here/lib.bash"
for f in "$bin/automate" "$bin/Riffwright.dll"; do
  [ -e "$f" ] || { echo "bench/avi.sh: $f is missing: build the automate and Riffwright targets" >&2; exit 1; }
done
if [ -z "${BENCH_WORK:-}" ]; then
  BENCH_WORK=$(mktemp -d)
  trap 'rm -rf "$BENCH_WORK"' EXIT
  export MORVANE_REGISTRY="$BENCH_WORK/registry.reg"
fi
if [ -z "${BENCH_SOURCE:-}" ]; then
  BENCH_SOURCE="$BENCH_WORK/source.wmv"
  bench_make_source "$BENCH_SOURCE"
fi
export BENCH_WORK

video_cat='@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}'
audio_cat='@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}'
divx="$video_cat\\\\divx"
mjpg="$video_cat\\\\mjpg"
mp3="$audio_cat\\\\85MPEG Layer-3"
out_ours="$BENCH_WORK/riffwright.avi"
out_ff="$BENCH_WORK/ffmpeg.avi"

# riffwright VIDEO_GUID AUDIO_GUID: one conversion of the source, as the program sets it up.
riffwright() {
  "$bin/automate" --register "$bin/Riffwright.dll" Riffwright.RiffwrightObj \
    put SourceFile="\"$BENCH_SOURCE\"" put OutputFile="\"$out_ours\"" \
    put OutputWidth=0 put OutputHeight=0 put OutputFPS=0.0 put StartTime=0.0 put EndTime=20.0 \
    put CurrentVideoCodecGuid="\"$1\"" put CurrentAudioCodecGuid="\"$2\"" \
    call StartConversion wait Complete 600 >"$BENCH_WORK/automate.out"
  if grep -q 'event Error' "$BENCH_WORK/automate.out"; then
    cat "$BENCH_WORK/automate.out" >&2
    return 1
  fi
}

ffmpeg_avi() {
  ffmpeg -nostdin -v error -y -i "$BENCH_SOURCE" -s 720x480 -r 30 -t 20 "$@" "$out_ff"
}

# What the two files hold must be the same kind of thing, or the times say nothing.
check_same() {
  local a b
  a=$(ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate,sample_rate,channels \
    -of compact=p=0 "$out_ours" | sort)
  b=$(ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate,sample_rate,channels \
    -of compact=p=0 "$out_ff" | sort)
  if [ "$a" != "$b" ]; then
    printf 'bench/avi.sh: Riffwright and ffmpeg wrote different streams:\n%s\n--\n%s\n' "$a" "$b" >&2
    return 1
  fi
}
# The uncompressed files are 800 MB each.
bench_cleanup() { rm -f "$out_ours" "$out_ff"; }

ours_uncompressed() { riffwright "" ""; }
ff_uncompressed() { ffmpeg_avi -c:v rawvideo -pix_fmt bgra -c:a pcm_s16le -ar 44100 -ac 2; }
ours_divx() { riffwright "$divx" "$mp3"; }
ff_divx() {
  ffmpeg_avi -c:v mpeg4 -vtag DIVX -b:v 1000k -g 250 -c:a libmp3lame -b:a 128k -compression_level 3 -ar 44100 -ac 2
}
ours_mjpeg() { riffwright "$mjpg" ""; }
ff_mjpeg() { ffmpeg_avi -c:v mjpeg -q:v 4 -pix_fmt yuvj420p -c:a pcm_s16le -ar 44100 -ac 2; }

export bin out_ours out_ff divx mjpg mp3 BENCH_SOURCE BENCH_WORK
export -f riffwright ffmpeg_avi ours_uncompressed ff_uncompressed ours_divx ff_divx ours_mjpeg ff_mjpeg

bench_case avi-uncompressed ours_uncompressed ff_uncompressed check_same
bench_case avi-divx-mp3 ours_divx ff_divx check_same
bench_case avi-mjpeg-pcm ours_mjpeg ff_mjpeg check_same
