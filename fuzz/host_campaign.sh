#!/usr/bin/env bash
# The mutation campaign over the converter host: small media files (made
# once with ffmpeg into the work folder) mutated by zzuf, each converted to
# .avi, .ac3 and .vob by the sanitizer build of convhost. Property: every
# run ends with a status of its own (0, 1 or 2), without a sanitizer report,
# within 5 s plus 1 s per 10 KB of input, and writes less than 256 MiB. An
# input that breaks it is kept in the crash folder with a note of the run.
#
# Usage: host_campaign.sh SANITIZER_TREE WORK_FOLDER CRASH_FOLDER SECONDS JOBS
set -uo pipefail

asan_tree=$1 work=$2 crashes=$3 seconds=$4 jobs=$5
convhost=$asan_tree/bin/convhost
[ -x "$convhost" ] || { echo "no $convhost: build the sanitizer tree first" >&2; exit 2; }
mkdir -p "$work/seeds" "$crashes"
rm -f "$work"/runs.* "$work/summary"
touch "$work/started"  # findings of this run are newer than this

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
export TRACEKIT_LOG=/dev/null

# One second of 64x48 pictures and a tone, in the containers and codecs a
# user is likely to hand over.
seed() {
  local name=$1; shift
  [ -s "$work/seeds/$name" ] && return
  ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=25:duration=1 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -shortest "$@" "$work/seeds/$name"
}
seed clip.ts -c:v mpeg2video -c:a mp2 -f mpegts
seed clip.mkv -c:v mpeg4 -c:a ac3
seed clip.vob -c:v mpeg2video -c:a ac3 -f vob
seed clip.mpg -c:v mpeg1video -c:a mp2 -f mpeg
seed clip.avi -c:v mjpeg -c:a pcm_s16le
seed clip.mp4 -c:v mpeg4 -c:a aac
seed tone.ac3 -vn -c:a ac3
seed tone.wav -vn -c:a pcm_s16le
seeds=("$work"/seeds/*)
ratios=(0.0005 0.002 0.01)

deadline=$(( $(date +%s) + seconds ))

# Worker w takes cases w, w + jobs, w + 2 jobs, ... until the deadline.
worker() {
  local w=$1 runs=0 i=$1
  local scratch=$work/worker.$w
  mkdir -p "$scratch"
  while [ "$(date +%s)" -lt "$deadline" ]; do
    local source=${seeds[$(( i % ${#seeds[@]} ))]}
    local ratio=${ratios[$(( i / ${#seeds[@]} % ${#ratios[@]} ))]}
    local input=$scratch/input.${source##*.}
    zzuf -s "$i" -r "$ratio" cat "$source" >"$input"
    local kb=$(( ($(stat -c %s "$input") + 1023) / 1024 ))
    local bound=$(( 5 + kb / 10 ))
    for format in avi ac3 vob; do
      local start=$(date +%s%N)
      ( ulimit -f $((256 * 1024)); exec timeout -k 2 "$bound" "$convhost" -q -y "$input" "$scratch/out.$format" ) \
        >/dev/null 2>"$scratch/stderr"
      local rc=$? took=$(( ($(date +%s%N) - start) / 1000000 ))
      local what=
      case $rc in
        0|1|2) grep -q 'Sanitizer\|runtime error' "$scratch/stderr" && what="sanitizer report" ;;
        124|137) what="ran past ${bound} s" ;;
        153) what="wrote past 256 MiB" ;;
        *) what="ended with status $rc" ;;
      esac
      if [ -n "$what" ]; then
        local keep=$crashes/$(basename "$source" | tr . -)-$i-$format
        cp "$input" "$keep.${source##*.}"
        { echo "convhost -q -y INPUT out.$format: $what (${took} ms, bound ${bound} s)"
          echo "input: zzuf -s $i -r $ratio cat $(basename "$source")"
          tail -n 30 "$scratch/stderr"; } >"$keep.txt"
        echo "finding: $keep.txt: $what"
      fi
      rm -f "$scratch/out.$format"
      runs=$((runs + 1))
    done
    i=$((i + jobs))
  done
  echo "$runs" >"$work/runs.$w"
}

# The shell's notes on killed runs go nowhere; the findings say it all.
for ((w = 0; w < jobs; w++)); do worker "$w" 2>/dev/null & done
wait

total=$(cat "$work"/runs.* | awk '{s += $1} END {print s + 0}')
found=$(find "$crashes" -name '*.txt' -newer "$work/started" | wc -l)
echo "$total conversions of mutated inputs, $found findings" | tee "$work/summary"
[ "$found" -eq 0 ]
