#!/bin/sh
# Runs pcm_to_ac3 as the README shows and has ffprobe read the result.
set -eu
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -v error -f lavfi -i sine=frequency=1000:duration=2 -ac 2 -ar 48000 -f s16le "$work/tone.raw"
"$tool" - "$work/tone.ac3" < "$work/tone.raw"
probe=$(ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "$work/tone.ac3")
[ "$probe" = "ac3,48000,2" ] || { echo "ffprobe read: $probe" >&2; exit 1; }
# 2 s hold 62 whole frames of 768 bytes.
[ "$(stat -c %s "$work/tone.ac3")" -eq $((62 * 768)) ]
# A refused rate fails and leaves a file of the output's name as it was.
echo "keep me" > "$work/refused.ac3"
if "$tool" --rate=22050 "$work/tone.raw" "$work/refused.ac3" 2>/dev/null; then
  echo "a refused rate reported success" >&2
  exit 1
fi
[ "$(cat "$work/refused.ac3")" = "keep me" ] || { echo "a refused rate overwrote the output" >&2; exit 1; }
