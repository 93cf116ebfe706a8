#!/usr/bin/env bash
# convhost beside ffmpeg on the same inputs and targets:
#   .avi  320x240, 15 fps, RGB565 video, IMA ADPCM 22050 Hz stereo, from
#         640x480 and 1080p30 H.264 + AAC, a DVD's interlaced 720x576
#         MPEG-2 + AC-3 5.1 program stream, and 720p30 HEVC + AAC
#   .ac3  AC-3 192 kbit/s (ffmpeg's fixed-point encoder) from the DVD
# Every input lasts 60 s and is made here with ffmpeg's lavfi sources. Per
# job three commands run in turn, RUNS times: decoding alone (ffmpeg -f
# null, the floor no conversion can beat), convhost, and the ffmpeg command
# for the same target. The script prints the median wall time of each and
# the ratios convhost / decoding and convhost / ffmpeg, then each AVI's
# picture quality (PSNR against a conversion by ffmpeg with a Lanczos
# scaler, bwdif for the DVD) and frame count, and the peak resident size
# of convhost for a 10-second and a 10-minute input, to show that it
# streams. Set CPUS (a taskset list such as 0-7) to run every command on
# the same processors.
#
# Usage: bench/compare-ffmpeg.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
set -euo pipefail

build=${1:-build}
runs=${2:-5}
convhost="$build/bin/convhost"
plugins="$build/plugins"
for tool in ffmpeg ffprobe /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare-ffmpeg: $tool is missing (tools/bootstrap installs it)" >&2; exit 1; }
done
[ -x "$convhost" ] || { echo "compare-ffmpeg: $convhost is not built" >&2; exit 1; }
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tone() { echo "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=$1"; }
make_h264() {  # seconds, size, rate, file
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=$2:rate=$3:duration=$1" $(tone "$1") \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$4"
}
make_hevc() {  # seconds, file
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=$1" $(tone "$1") \
    -c:v libx265 -preset veryfast -x265-params log-level=error -pix_fmt yuv420p -c:a aac -ac 2 "$2"
}
make_dvd() {  # seconds, file: 50 pictures a second woven into 25 interlaced frames
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=720x576:rate=50:duration=$1" $(tone "$1") \
    -vf "tinterlace=interleave_top,setfield=tff" -c:v mpeg2video -flags +ildct+ilme -top 1 -b:v 6M \
    -maxrate 9M -bufsize 1835k -g 15 -aspect 4:3 -c:a ac3 -ac 6 -b:a 448k -f vob "$2"
}

# Wall time of one command in seconds, from GNU time.
wall() {
  "${pin[@]}" /usr/bin/time -f '%e' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  cat "$work/time"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }

echo "making the 60 s inputs ..."
make_h264 60 640x480 30000/1001 "$work/h264-480.mp4" &
make_h264 60 1920x1080 30 "$work/h264-1080.mp4" &
make_dvd 60 "$work/dvd.vob" &
make_hevc 60 "$work/hevc-720.mp4" &
wait

avi_target=(-c:v rawvideo -pix_fmt rgb565le -c:a adpcm_ima_wav -ar 22050 -ac 2)
printf '%-9s %-5s %8s %9s %8s %10s %10s\n' job out decode convhost ffmpeg 'c/decode' 'c/ffmpeg'
job() {  # name, input, convhost output, ffmpeg arguments...
  local name=$1 in=$2 out=$3; shift 3
  : >"$work/d"; : >"$work/c"; : >"$work/f"
  for ((i = 0; i < runs; i++)); do
    wall ffmpeg -nostdin -v error -i "$in" -f null - >>"$work/d"
    wall "$convhost" --plugins "$plugins" -q -y "${convhost_args[@]}" "$in" "$work/$out" >>"$work/c"
    wall ffmpeg -nostdin -v error -y -i "$in" "$@" >>"$work/f"
  done
  local d c f
  d=$(median <"$work/d"); c=$(median <"$work/c"); f=$(median <"$work/f")
  printf '%-9s %-5s %7.2fs %8.2fs %7.2fs %10s %10s\n' "$name" "${out##*.}" "$d" "$c" "$f" "$(ratio "$c" "$d")" "$(ratio "$c" "$f")"
}

convhost_args=(--size 320x240)
job 480p "$work/h264-480.mp4" 480p.avi -vf fps=15,scale=320:240 "${avi_target[@]}" "$work/ff.avi"
job 1080p "$work/h264-1080.mp4" 1080p.avi -vf fps=15,scale=320:240 "${avi_target[@]}" "$work/ff.avi"
job dvd "$work/dvd.vob" dvd.avi -vf bwdif,fps=15,scale=320:240 "${avi_target[@]}" "$work/ff.avi"
job hevc-720p "$work/hevc-720.mp4" hevc-720p.avi -vf fps=15,scale=320:240 "${avi_target[@]}" "$work/ff.avi"
convhost_args=(--bitrate 192000)
job dvd "$work/dvd.vob" dvd.ac3 -vn -c:a ac3_fixed -b:a 192k "$work/ff.ac3"
echo "(median of $runs interleaved runs; load average $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) processors)"

# PSNR of an AVI's pictures against a reference conversion of its input,
# both through RGB565 so that only the picture chain differs.
quality() {  # name, input, avi, reference filters before the scaler
  local psnr frames
  psnr=$(ffmpeg -nostdin -i "$3" -i "$2" -filter_complex \
    "[1:v]${4}fps=15,scale=320:240:flags=lanczos+accurate_rnd+full_chroma_int,format=rgb565le,format=rgb24[ref];[0:v]format=rgb24[avi];[avi][ref]psnr" \
    -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p')
  frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$3")
  printf '  %-9s PSNR %s dB, %s frames\n' "$1" "$psnr" "$frames"
}
echo "picture quality of convhost's AVIs against a Lanczos reference:"
quality 480p "$work/h264-480.mp4" "$work/480p.avi" ""
quality 1080p "$work/h264-1080.mp4" "$work/1080p.avi" ""
quality dvd "$work/dvd.vob" "$work/dvd.avi" "bwdif=mode=send_frame,"
quality hevc-720p "$work/hevc-720.mp4" "$work/hevc-720p.avi" ""

echo "making a 10 s and a 10 min input ..."
make_h264 10 640x480 30000/1001 "$work/in10s.mp4"
make_h264 600 640x480 30000/1001 "$work/in10m.mp4"
peak() {  # input
  /usr/bin/time -v -o "$work/mem" "$convhost" --plugins "$plugins" -q -y --size 320x240 "$1" "$work/mem.avi" >/dev/null 2>&1
  awk -F': ' '/Maximum resident set size/ {print $2}' "$work/mem"
}
short=$(peak "$work/in10s.mp4"); long=$(peak "$work/in10m.mp4")
printf 'peak resident size (.avi 320x240): 10 s input %d KiB, 10 min input %d KiB, growth %.1f %% (target <= 10 %%)\n' \
  "$short" "$long" "$(awk -v s="$short" -v l="$long" 'BEGIN {print (l - s) * 100 / s}')"
