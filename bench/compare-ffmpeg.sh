#!/usr/bin/env bash
# convhost against ffmpeg on the same input and the same target:
#   .avi  320x240, 15 fps, RGB565 video, IMA ADPCM 22050 Hz stereo
#   .ac3  AC-3 192 kbit/s (ffmpeg's fixed-point encoder)
# Each pair runs alternately several times; the script prints the median
# wall time of each and the ratio convhost/ffmpeg (below 1: convhost is
# faster). Then the peak resident size of convhost for a 10-second and a
# 10-minute input, to show that it streams.
#
# Usage: bench/compare-ffmpeg.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
set -euo pipefail

build=${1:-build}
runs=${2:-5}
convhost="$build/bin/convhost"
plugins="$build/plugins"
for tool in ffmpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare-ffmpeg: $tool is missing (tools/bootstrap installs it)" >&2; exit 1; }
done
[ -x "$convhost" ] || { echo "compare-ffmpeg: $convhost is not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_input() {  # seconds, file
  ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=size=640x480:rate=30000/1001:duration=$1" \
    -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=$1" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$2"
}

# Wall time of one command in seconds, from GNU time.
wall() {
  /usr/bin/time -f '%e' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  cat "$work/time"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

echo "making a 60 s 640x480 input ..."
make_input 60 "$work/in60.mp4"

compare() {  # name, convhost output, ffmpeg arguments...
  local name=$1 out=$2; shift 2
  : >"$work/convhost.times"; : >"$work/ffmpeg.times"
  for ((i = 0; i < runs; i++)); do
    wall "$convhost" --plugins "$plugins" -q -y "${convhost_args[@]}" "$work/in60.mp4" "$work/$out" >>"$work/convhost.times"
    wall ffmpeg -nostdin -v error -y -i "$work/in60.mp4" "$@" >>"$work/ffmpeg.times"
  done
  local c f
  c=$(median <"$work/convhost.times"); f=$(median <"$work/ffmpeg.times")
  printf '%-5s convhost %6.2f s   ffmpeg %6.2f s   ratio convhost/ffmpeg %.2f  (median of %d, target <= 1.0)\n' \
    "$name" "$c" "$f" "$(awk -v c="$c" -v f="$f" 'BEGIN {print (f > 0) ? c / f : 0}')" "$runs"
}

convhost_args=(--size 320x240)
compare avi out.avi -s 320x240 -r 15 -c:v rawvideo -pix_fmt rgb565le -c:a adpcm_ima_wav -ar 22050 -ac 2 "$work/ff.avi"
convhost_args=(--bitrate 192000)
compare ac3 out.ac3 -vn -c:a ac3_fixed -b:a 192k "$work/ff.ac3"

echo "making a 10 s and a 10 min input ..."
make_input 10 "$work/in10s.mp4"
make_input 600 "$work/in10m.mp4"
peak() {  # input
  /usr/bin/time -v -o "$work/mem" "$convhost" --plugins "$plugins" -q -y --size 320x240 "$1" "$work/mem.avi" >/dev/null 2>&1
  awk -F': ' '/Maximum resident set size/ {print $2}' "$work/mem"
}
short=$(peak "$work/in10s.mp4"); long=$(peak "$work/in10m.mp4")
printf 'peak resident size (.avi 320x240): 10 s input %d KiB, 10 min input %d KiB, growth %.1f %% (target <= 10 %%)\n' \
  "$short" "$long" "$(awk -v s="$short" -v l="$long" 'BEGIN {print (l - s) * 100 / s}')"
