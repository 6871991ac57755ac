#!/usr/bin/env bash
# Makes the sources the fidelity tests convert: Windows Media clips whose every picture and
# sample can be found again in an output. A moving test pattern (PSNR against the source means
# something) with a white flash frame and a 1 kHz beep at every multiple of 2 s from 2 s on (the A/V
# offset of the markers), in the shapes that outputs got wrong.
# Usage: make_fidelity_sources.sh <output directory> [ffmpeg] [--long]
#   --long  only the 2-minute source (the slow cases make it in their own directory)
# Keep this table in step with tests/fidelity/sources.h.
set -euo pipefail

out=${1:?output directory}
ffmpeg=${2:-ffmpeg}
mode=${3:-}
mkdir -p "$out"
cd "$out"

ff() { "$ffmpeg" -hide_banner -loglevel error -nostdin -y "$@"; }

# marker NAME SIZE RATE SECONDS SAR AUDIO_RATE CHANNELS AUDIO_DELAY VIDEO_CODEC
marker() {
  local name=$1 size=$2 rate=$3 seconds=$4 sar=$5 arate=$6 channels=$7 delay=$8 vcodec=$9
  local w=${size%x*} h=${size#*x}
  # testsrc2 rounds odd sizes down for 4:2:0: draw it larger and scale to the exact size.
  local video="testsrc2=size=$(( (w + 1) / 2 * 2 ))x$(( (h + 1) / 2 * 2 )):rate=$rate:duration=$seconds"
  video+=",scale=$w:$h,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='gte(t,1)*lt(mod(t,2),1/($rate))',setsar=$sar"
  # The audio's own clock starts at its delay: the beeps stay on the flashes.
  local at="(t+$delay)"
  local audio="aevalsrc='if(gte($at,1)*lt(mod($at,2),0.04),0.8*sin(2*PI*1000*t),0)':s=$arate"
  audio+=":d=$(awk "BEGIN { print $seconds - $delay }")"
  ff -f lavfi -i "$video" -itsoffset "$delay" -f lavfi -i "$audio" -ac "$channels" \
    -c:v "$vcodec" -q:v 3 -c:a wmav2 -b:a 128k "$name"
}

if [ "$mode" = --long ]; then
  marker markers-long.wmv 160x120 25 120 1 44100 2 0 wmv2
  exit 0
fi
marker markers-25.wmv 320x240 25 4.2 1 44100 2 0 wmv2
marker markers-2997.wmv 320x240 30000/1001 4.2 1 48000 1 0 wmv2
marker wide-pal.wmv 720x576 25 2.2 64/45 44100 2 0 wmv2
marker wide-ntsc.wmv 720x480 30000/1001 2.2 32/27 48000 2 0 wmv2
# The WMV encoders need even sizes; MS MPEG-4 V3 takes any.
marker odd-351x263.asf 351x263 25 2.2 1 44100 2 0 msmpeg4
marker late-audio.wmv 320x240 25 4.2 1 44100 2 0.5 wmv2
