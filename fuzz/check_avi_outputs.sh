#!/bin/sh
# Replays the AVI slot corpus keeping every file Create accepted, then has
# ffprobe open and read each one. Usage: check_avi_outputs.sh TARGET CORPUS FOLDER
set -eu
target=$1 corpus=$2 folder=$3
rm -rf "$folder"
mkdir -p "$folder"
QUELLORY_FUZZ_KEEP_OUTPUT=$folder "$target" "$corpus" 2>/dev/null
count=0
failed=0
for file in "$folder"/*.avi; do
  [ -e "$file" ] || continue
  count=$((count + 1))
  if ! errors=$(ffprobe -v error -show_streams -count_packets "$file" 2>&1 >/dev/null) || [ -n "$errors" ]; then
    echo "ffprobe cannot read $file: $errors"
    failed=$((failed + 1))
  fi
done
echo "$count files from the corpus, $failed unreadable"
[ "$count" -gt 0 ] && [ "$failed" -eq 0 ]
