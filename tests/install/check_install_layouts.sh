#!/bin/sh
# The two installed forms of the suite.
#
# Relocatable (any prefix but /usr): moved after installing, the tree still
# works with nothing set up; the launcher finds its skin and Sys.dat in its
# program folder (a second copy under Sys.dat's name ends at once) and
# convhost finds the installed plugins.
#
# System (prefix /usr, staged with DESTDIR as the packages are): the skin in
# share/, the configuration in /etc/quellory/ with links from the program
# folder, the registry drop-in folder with Video Heron's entry alone, and
# no RUNPATH anywhere.
# Usage: check_install_layouts.sh BUILD_DIR WORK_DIR LIBDIR
set -eu
build=$1 work=$2 libdir=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "check_install_layouts: $*" >&2; exit 1; }

# --- relocatable ----------------------------------------------------------
cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
tree=$work/moved
run() { env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/runtime" "$@"; }
mkdir -m 700 "$work/runtime"

run "$tree/bin/convhost" --list >"$work/list.txt" 2>/dev/null
for plugin in a52enc passthru rgbmovie; do
  grep -q "^$plugin " "$work/list.txt" || fail "installed convhost does not list $plugin"
done

run "$tree/bin/quellory-video-heron" --help | grep -q '^Usage: quellory-video-heron' ||
  fail "the installed quellory-video-heron does not start"
grep -qx "\"ExePath\"=\"$work/first/bin/quellory-video-heron\"" "$tree/etc/quellory/registry.d/video-heron.reg" ||
  fail "video-heron.reg does not name the installed command"

# Qt says so when the main window's shape (from the skin) is set; the
# offscreen platform cannot apply it.
env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/runtime" \
  "$tree/bin/quellory-navigator" -platform offscreen >/dev/null 2>"$work/first.err" &
first=$!
trap 'kill "$first" 2>/dev/null || true' EXIT
sleep 2
run timeout 10 "$tree/bin/quellory-navigator" -platform offscreen >/dev/null 2>&1 || fail "the second copy did not end at once"
kill -0 "$first" 2>/dev/null || fail "the launcher ended: $(cat "$work/first.err")"
kill "$first"
wait "$first" 2>/dev/null || true
grep -q "setting window masks" "$work/first.err" || fail "the launcher shaped no window: $(cat "$work/first.err")"

# --- system ---------------------------------------------------------------
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
folder=$stage/usr/lib/quellory/navigator
[ "$(readlink "$stage/usr/bin/quellory-navigator")" = ../lib/quellory/navigator/navigator ] || fail "bin link"
[ "$(readlink "$folder/NaviSkin")" = ../../../share/quellory/navigator/NaviSkin ] || fail "NaviSkin link"
[ -f "$folder/NaviSkin/Main.png" ] || fail "NaviSkin link does not reach the skin"
for file in Sys.dat DownLoad.ini; do
  [ "$(readlink "$folder/$file")" = "/etc/quellory/$file" ] || fail "$file link"
  [ -f "$stage/etc/quellory/$file" ] || fail "/etc/quellory/$file missing"
done
[ "$(ls -A "$stage/etc/quellory/registry.d")" = video-heron.reg ] ||
  fail "/etc/quellory/registry.d holds more or less than video-heron.reg"
grep -qx '"ExePath"="/usr/bin/quellory-video-heron"' "$stage/etc/quellory/registry.d/video-heron.reg" ||
  fail "video-heron.reg does not name /usr/bin/quellory-video-heron"
[ -L "$stage/usr/$libdir/libtracekit.so.0" ] || fail "libtracekit.so.0 missing"
for binary in "$folder/navigator" "$stage/usr/bin/convhost" "$stage/usr/bin/quellory-video-heron" "$stage/usr/$libdir"/quellory/plugins/*.so; do
  if readelf -d "$binary" | grep -q RUNPATH; then fail "$binary keeps a RUNPATH"; fi
done
echo "relocatable and system layouts as expected"
