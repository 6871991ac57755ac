#!/usr/bin/env bash
# AVI conversions through Riffwright.dll (driven by the automation host as the program drives
# it) and the same conversions with the ffmpeg command line, with the settings the component
# writes: the source's size and rate, 0 to the source's end, the compressors' default settings:
#   avi-uncompressed  no compression: RGB32 DIB (a 32-bit display's grabber type) + PCM
#   avi-divx-mp3      MPEG-4 "DivX" 1000 kbit/s, key frame every 250 + MP3 128 kbit/s 44.1 kHz stereo
#   avi-mjpeg-pcm     Motion JPEG at quality 90 (quantiser 4) + PCM 16-bit 44.1 kHz stereo
# The compressed cases run on sources of 720 x 480, 1280 x 720 and 1920 x 1080 (30 fps, 20 s,
# WMV), each pinned to a set of cores (taskset -c) for every pass in BENCH_CPUS (default
# "0-7 0-1": 8 cores, then 2). Each line: wall-time ratio ours / ffmpeg (medians of the runs,
# taken in turn), CPU seconds (user + system, medians) and peak memory of both.
# Usage: bench/avi.sh [build directory]   (bench/run calls it; alone it makes its own sources)
# BENCH_RUNS (default 3; 5 for figures to report), BENCH_SIZES (default "480 720 1080"),
# BENCH_SECONDS (source length, default 20).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bin=$build/bin
# shellcheck source=bench/lib.bash
source "$here/lib.bash"
for f in "$bin/automate" "$bin/Riffwright.dll"; do
  [ -e "$f" ] || { echo "bench/avi.sh: $f is missing: build the automate and Riffwright targets" >&2; exit 1; }
done
own_work=
if [ -z "${BENCH_WORK:-}" ]; then
  BENCH_WORK=$(mktemp -d)
  own_work=1
  export MORVANE_REGISTRY="$BENCH_WORK/registry.reg"
fi
avi_work=$(mktemp -d "$BENCH_WORK/avi.XXXXXX")
trap 'rm -rf "$avi_work"; [ -z "$own_work" ] || rm -rf "$BENCH_WORK"' EXIT
seconds=${BENCH_SECONDS:-20}
runs=${BENCH_RUNS:-3}
cpus_list=${BENCH_CPUS:-0-7 0-1}
sizes=${BENCH_SIZES:-480 720 1080}

video_cat='@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}'
audio_cat='@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}'
divx="$video_cat\\\\divx"
mjpg="$video_cat\\\\mjpg"
mp3="$audio_cat\\\\85MPEG Layer-3"
out_ours="$avi_work/riffwright.avi"
out_ff="$avi_work/ffmpeg.avi"

# make_source HEIGHT FILE: a moving pattern with noise (so the encoders work as on real
# footage) and a stereo tone, as WMV (wmv2 + wmav2) at a bitrate fit for the size.
make_source() {
  local width
  case $1 in 480) width=720 ;; 720) width=1280 ;; 1080) width=1920 ;; *) echo "bad size $1" >&2; return 1 ;; esac
  ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=size=${width}x$1:rate=30:duration=$seconds,noise=alls=12:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" -ac 2 \
    -c:v wmv2 -b:v $(($1 * 8))k -c:a wmav2 -b:a 128k "$2"
}

# riffwright VIDEO_GUID AUDIO_GUID: one conversion of the source, as the program sets it up.
riffwright() {
  taskset -c "$cpus" "$bin/automate" --register "$bin/Riffwright.dll" Riffwright.RiffwrightObj \
    put SourceFile="\"$source\"" put OutputFile="\"$out_ours\"" \
    put OutputWidth=0 put OutputHeight=0 put OutputFPS=0.0 put StartTime=0.0 put EndTime="$seconds.0" \
    put CurrentVideoCodecGuid="\"$1\"" put CurrentAudioCodecGuid="\"$2\"" \
    call StartConversion wait Complete 600 >"$avi_work/automate.out"
  if grep -q 'event Error' "$avi_work/automate.out"; then
    cat "$avi_work/automate.out" >&2
    return 1
  fi
}

ffmpeg_avi() {
  taskset -c "$cpus" ffmpeg -nostdin -v error -y -i "$source" -r 30 -t "$seconds" "$@" "$out_ff"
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

ours_uncompressed() { riffwright "" ""; }
ff_uncompressed() { ffmpeg_avi -c:v rawvideo -pix_fmt bgra -c:a pcm_s16le -ar 44100 -ac 2; }
ours_divx() { riffwright "$divx" "$mp3"; }
ff_divx() {
  ffmpeg_avi -c:v mpeg4 -vtag DIVX -b:v 1000k -g 250 -c:a libmp3lame -b:a 128k -compression_level 3 -ar 44100 -ac 2
}
ours_mjpeg() { riffwright "$mjpg" ""; }
ff_mjpeg() { ffmpeg_avi -c:v mjpeg -q:v 4 -pix_fmt yuvj420p -c:a pcm_s16le -ar 44100 -ac 2; }

# avi_case NAME OURS THEIRS: BENCH_RUNS pairs in turn, each measured on its own; the first pair's
# outputs must be the same kind of file.
avi_case() {
  local name=$1 ours=$2 theirs=$3
  local ow=() oc=() orss=() fw=() fc=() frss=() i wall rss
  for ((i = 1; i <= runs; i++)); do
    read -r wall rss < <(bench_measure "$avi_work/ours.$i" bash -c "$ours") || return 1
    ow+=("$wall"); orss+=("$rss"); oc+=("$(bench_cpu "$avi_work/ours.$i")")
    read -r wall rss < <(bench_measure "$avi_work/ff.$i" bash -c "$theirs") || return 1
    fw+=("$wall"); frss+=("$rss"); fc+=("$(bench_cpu "$avi_work/ff.$i")")
    if [ "$i" = 1 ]; then check_same || return 1; fi
    rm -f "$out_ours" "$out_ff"
  done
  awk -v n="$name" -v o="$(bench_median "${ow[@]}")" -v f="$(bench_median "${fw[@]}")" \
    -v oc="$(bench_median "${oc[@]}")" -v fc="$(bench_median "${fc[@]}")" \
    -v orss="$(bench_max "${orss[@]}")" -v frss="$(bench_max "${frss[@]}")" \
    'BEGIN { printf "%s: ratio %.2f (%.2f vs %.2f s), CPU s %.2f vs %.2f, peak MB %.1f vs %.1f\n",
             n, (f > 0 ? o / f : 0), o, f, oc, fc, orss / 1024, frss / 1024 }'
}

# The measured commands run in a new shell: export what the cases use.
export -f riffwright ffmpeg_avi ours_uncompressed ff_uncompressed ours_divx ff_divx ours_mjpeg ff_mjpeg
export bin out_ours out_ff divx mjpg mp3 avi_work seconds
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for height in $sizes; do
  source=$avi_work/source-$height.wmv
  export source
  make_source "$height" "$source"
  for cpus in $cpus_list; do
    export cpus
    n=$(taskset -c "$cpus" nproc)
    if [ "$height" = 480 ]; then avi_case "avi-uncompressed-480p [$n cores]" ours_uncompressed ff_uncompressed; fi
    avi_case "avi-divx-mp3-${height}p [$n cores]" ours_divx ff_divx
    avi_case "avi-mjpeg-pcm-${height}p [$n cores]" ours_mjpeg ff_mjpeg
  done
  rm -f "$source"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
