#!/usr/bin/env bash
# convhost's bash completion as bash-completion loads it: options, the
# format and encoder codes of the plugins convhost lists, the modes of
# --deinterlace, and file names.
# Usage: check_completion.sh CONVHOST COMPLETION_FILE EXTRA_PLUGIN_DIR
# (no `set -u`: bash-completion's helpers read unset variables)
convhost=$1
[ -f /usr/share/bash-completion/bash_completion ] || { echo "skipped: bash-completion is missing"; exit 77; }
. /usr/share/bash-completion/bash_completion
. "$2"

# The sorted candidates for the line, as if Tab were pressed at its end;
# the line's "convhost" is the program under test.
candidates() {
  COMP_LINE="$convhost ${1#convhost }"
  COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<<"$COMP_LINE"
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _convhost convhost "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' '
}

status=0
expect() {
  local got
  got=$(candidates "$1")
  if [ "$got" != "$2" ]; then
    echo "'$1': got '$got', expected '$2'" >&2
    status=1
  fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/clip.mkv" "$work/clip.mp4"

expect "convhost -f " "COPY ZAVI ac3 "
expect "convhost --format Z" "ZAVI "
expect "convhost --audio-encoder " "AC3 APCM "
expect "convhost --video-encoder " "565 SCPY "
expect "convhost --plugins $3 -f " "COPY FAKE MUTE ZAVI ac3 "
expect "convhost --no-" "--no-audio --no-video "
expect "convhost --pro" "--probe "
expect "convhost --deinterlace " "auto off on "
expect "convhost --chan" "--channels "
expect "convhost -ac " "1 2 3 4 5 6 "
expect "convhost --to " "ac3 avi vob "
expect "convhost --plugins $3 --to " "ac3 avi fake mute vob "
expect "convhost $work/clip.m" "$work/clip.mkv $work/clip.mp4 "
exit $status
