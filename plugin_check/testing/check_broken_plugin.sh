#!/bin/sh
# The checker on a plugin with known faults: exit status 1, a FAIL line for
# each fault, and the checks the faults do not touch still run and pass.
# Usage: check_broken_plugin.sh CHECKER PLUGIN
set -u
out=$("$1" "$2")
rc=$?
printf '%s\n' "$out"
fail() { echo "check_broken_plugin: $*" >&2; exit 1; }
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
expect() { printf '%s\n' "$out" | grep -qE "$1" || fail "no line matching: $1"; }
expect '^FAIL  exports exactly GetEncoders and GetFileFormats: also exports ExtraExport$'
expect '^ok    loads as a plugin'
expect "^FAIL  encoder records.*encoder 'BAD ' name has no terminator inside its 64 units"
expect '^FAIL  adjustment slots refuse null and are idempotent: .*(crashed \((Segmentation fault|Aborted)\)|ended the process)'
expect "^FAIL  slots take null arguments without harm: .*format 'BRKN' a write with a null handle returned 16, not 0 or -1"
expect "^FAIL  a short conversion through every format: format 'BRKN' Create returned null for a writable path"
expect '^ok    tables end in a zero record'
[ "$(printf '%s\n' "$out" | wc -l)" -eq 8 ] || fail "expected 8 lines, one per check"
