#!/usr/bin/env bash
# QuellorySetup.exe under Wine, in a prefix and on a display of its own: a
# silent install (every file byte for byte, the uninstall entry, the
# shortcut), the installed launcher on screen and the installed host
# converting through the installed plugins, a setup and an uninstaller that
# find a file in use, a reinstall, an upgrade to and from a build with
# another version and other files, the removal (a user's file and the log
# stay), an install into a folder whose name holds a space and a non-ASCII
# letter, and a first install that fails.
#
#   setup_test.sh SETUP.exe VERSION PROGRAM_FOLDER PICTURES PREFIX WORK SCREEN_DRIVER SCREEN_PROGRAMS
#
# SCREEN_DRIVER is the on-screen test program of the native tree
# (tests/windows/screen/), SCREEN_PROGRAMS the Windows programs it needs.
set -euo pipefail
setup=$1 version=$2 folder=$3 pictures=$4 prefix=$5 work=$6 screen_driver=$7 screen_programs=$8
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "setup_test: $*" >&2; exit 1; }
step() { echo "--- ${SECONDS}s: $*"; }

rm -rf "$work"
mkdir -p "$work"
# Wine turns the command line into UTF-16 by the locale's character set.
export LC_ALL=C.UTF-8

# Xvfb picks a free display and names it on its standard output. Every
# Wine run of this test uses it, the silent ones too.
xvfb=
Xvfb -displayfd 1 -screen 0 1280x800x24 -noreset -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export QUELLORY_WINE_DISPLAY=:$(head -n 1 "$work/display")

# A prefix that a run left half-way is made anew; one that a run left at its
# end holds nothing of the suite (the last steps check so).
running=$prefix/.setup-test-running
[ ! -e "$running" ] || rm -rf "$prefix"
"$root/tools/wine-run" "$prefix" --setup >/dev/null
touch "$running"
cleanup() {
  "$root/tools/wine-run" "$prefix" --stop
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
wine() { "$root/tools/wine-run" "$prefix" "$@"; }

drive_c=$prefix/drive_c
default_dir='C:\Program Files\Quellory'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quellory'
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quellory Navigator.lnk"
heron_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Video Heron.lnk"
products_key='HKLM\Software\Quellory'
heron_key="$products_key\123"
desktop="$drive_c/users/Public/Desktop/Quellory Navigator.lnk"
unix_path() { # C:\a\b -> $prefix/drive_c/a/b
  local path=${1#C:}
  printf '%s' "$drive_c${path//\\//}"
}
# An NSIS switch that takes the rest of the command line (/D=, _?=) may not
# be quoted, so its path goes as separate words, which Wine joins by spaces.
rest_of_line() { read -r -a words <<<"$1$2"; }

# A key as regedit writes it (UTF-8 here): "reg query" prints in the OEM
# code page, which cannot spell every path.
reg_export() { # KEY -> the exported text, or nothing
  rm -f "$work/key.reg"
  wine reg export "$1" "Z:$work/key.reg" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16LE -t UTF-8 "$work/key.reg" | tr -d '\r'
}
reg_value() { # NAME -> its data in $exported: a string unescaped, dword:xxxxxxxx as it stands
  sed -n "s/^\"$1\"=//p" <<<"$exported" | sed -e 's/^"\(.*\)"$/\1/' -e 's/\\\(.\)/\1/g'
}
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'

# FILE comes to hold TEXT: wine-run's filter of standard error may still be
# writing when the program's status is in.
expect_said() { # FILE TEXT WHAT
  for _ in $(seq 50); do
    if grep -qF "$2" "$1"; then return 0; fi
    sleep 0.1
  done
  fail "$3 did not say '$2': $(cat "$1")"
}

# The files below a folder, one relative name a line.
files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# FOLDER holds exactly the files of STAGED, byte for byte, and the EXTRA ones.
expect_installed() {
  local dir=$1 staged=$2
  shift 2
  { files_of "$staged"; printf '%s\n' uninstall.exe uninstall.lst "$@"; } | LC_ALL=C sort >"$work/want"
  files_of "$dir" >"$work/got"
  diff -u "$work/want" "$work/got" >&2 || fail "$dir does not hold the files of $staged"
  while IFS= read -r file; do
    cmp -s "$staged/$file" "$dir/$file" || fail "$dir/$file differs from the staged file"
  done < <(files_of "$staged")
  # The list the uninstaller goes by: the staged files, then their folders.
  iconv -f UTF-16LE -t UTF-8 "$dir/uninstall.lst" | tr -d '\r' | grep -v '\\$' | tr '\\' / >"$work/listed"
  diff -u <(files_of "$staged") "$work/listed" >&2 || fail "uninstall.lst does not name the staged files"
}

expect_registered() { # DIR VERSION
  local dir=$1
  exported=$(reg_export "$key")
  [ "$(reg_value DisplayName)" = "Quellory Suite" ] || fail "DisplayName"
  [ "$(reg_value DisplayVersion)" = "$2" ] || fail "DisplayVersion is not $2"
  [ "$(reg_value Publisher)" = Quellory ] || fail "Publisher"
  [ "$(reg_value InstallLocation)" = "$dir" ] || fail "InstallLocation is not $dir"
  [ "$(reg_value DisplayIcon)" = "$dir\\navigator.exe,0" ] || fail "DisplayIcon"
  [ "$(reg_value UninstallString)" = "\"$dir\\uninstall.exe\"" ] || fail "UninstallString"
  [ "$(reg_value QuietUninstallString)" = "\"$dir\\uninstall.exe\" /S" ] || fail "QuietUninstallString"
  [ "$(reg_value NoModify)" = dword:00000001 ] && [ "$(reg_value NoRepair)" = dword:00000001 ] ||
    fail "NoModify, NoRepair"
  # Kilobytes, as "Apps & features" reads it (NSIS rounds each file down).
  local size kb
  size=$(reg_value EstimatedSize)
  [[ $size == dword:* ]] || fail "EstimatedSize is no DWORD"
  size=$((16#${size#dword:}))
  kb=$(($(du -sb "$(unix_path "$dir")" | cut -f1) / 1024))
  [ "$size" -ge $((kb * 97 / 100 - 32)) ] && [ "$size" -le $((kb * 103 / 100 + 32)) ] ||
    fail "EstimatedSize $size is not the folder's $kb KB"
  [ -f "$start_menu" ] || fail "no Start-menu shortcut"
  # liblnk's reader, not ours, says where the shortcut leads.
  lnkinfo "$start_menu" >"$work/lnkinfo" || fail "lnkinfo cannot read the shortcut"
  grep -qxF "$(printf '\tLocal path\t\t\t: %s' "$dir\\navigator.exe")" "$work/lnkinfo" &&
    grep -qxF "$(printf '\tWorking directory\t\t: %s' "$dir")" "$work/lnkinfo" &&
    grep -qxF "$(printf '\tIcon location\t\t\t: %s' "$dir\\navigator.exe")" "$work/lnkinfo" ||
    fail "the shortcut does not start $dir\\navigator.exe in $dir with the suite's icon: $(cat "$work/lnkinfo")"
  [ ! -e "$desktop" ] || fail "a silent install made a desktop shortcut"
  expect_heron_registered "$dir"
}

# Video Heron's component: its shortcut, and its key holding exactly its
# ExePath, the way the launcher reads it.
expect_heron_registered() { # DIR
  exported=$(reg_export "$heron_key")
  [ "$(reg_value ExePath)" = "$1\VideoHeron.exe" ] || fail "ExePath of $heron_key is not $1\VideoHeron.exe: $exported"
  [ "$(grep -c '^"' <<<"$exported")" -eq 1 ] || fail "$heron_key holds more than ExePath: $exported"
  [ -f "$heron_menu" ] || fail "no Start-menu shortcut for Video Heron"
  lnkinfo "$heron_menu" >"$work/lnkinfo" || fail "lnkinfo cannot read Video Heron's shortcut"
  grep -qxF "$(printf '\tLocal path\t\t\t: %s' "$1\VideoHeron.exe")" "$work/lnkinfo" ||
    fail "Video Heron's shortcut does not start $1\VideoHeron.exe: $(cat "$work/lnkinfo")"
}

expect_unregistered() {
  if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
  [ ! -e "$start_menu" ] || fail "the Start-menu shortcut is still there"
  [ ! -e "$heron_menu" ] || fail "Video Heron's Start-menu shortcut is still there"
  if wine reg query "$heron_key" >/dev/null 2>&1; then fail "$heron_key is still there"; fi
}

# --- a second build: another version, one file less, two others ----------
step "makensis -WX: a build with another version and other files"
other=$work/other-folder
cp -r "$folder" "$other"
# Without the largest file the build takes a second, not ten.
rm "$other/convhost.exe"
rm "$other/plugins/passthru.dll"
mkdir "$other/Legacy"
echo "a file only the other version has" >"$other/Legacy/Notes.txt"
echo "the other version's README" >"$other/README.txt"
"$root/installer/make-setup" "$other" 0.0.9 "$pictures" "$work/OtherSetup.exe" ||
  fail "makensis -WX failed on the other build"

# --- install --------------------------------------------------------------
step "silent install into $default_dir"
environment_before=$(reg_export "$environment_key")
install_dir=$(unix_path "$default_dir")
wine "$setup" /S || fail "the silent install failed"
expect_installed "$install_dir" "$folder"
expect_registered "$default_dir" "$version"
[ "$(reg_export "$products_key" | grep -c '^\[')" -eq 2 ] ||
  fail "the setup wrote more under $products_key than Video Heron's key: $(reg_export "$products_key")"
[ "$(reg_export "$environment_key")" = "$environment_before" ] || fail "the setup changed the system environment (PATH)"

# --- the installed programs -----------------------------------------------
step "the installed navigator.exe shows its window"
# The launcher's own on-screen test, on the installed folder: it brings its
# display and server to this prefix, so this test's server steps aside and
# comes back after.
[ -x "$screen_driver" ] || fail "$screen_driver is not built (the native tree's on-screen tests)"
# That test starts from an empty products' key: what the setup wrote there
# is put back after it.
wine reg export "$products_key" "Z:$work/products.reg" /y >/dev/null
"$root/tools/wine-run" "$prefix" --stop
WINE_SCREEN_PREFIX=$prefix WINE_SCREEN_PROGRAMS=$screen_programs WINE_SCREEN_ARTIFACTS=$work/screen \
  NAVIGATOR_PROGRAM_FOLDER=$install_dir QT_QPA_PLATFORM=offscreen \
  "$screen_driver" --gtest_filter='InstalledNavigatorOnScreen.*' >"$work/screen.log" 2>&1 ||
  fail "the installed navigator.exe failed its on-screen test: $(cat "$work/screen.log")"
grep -q '^\[  PASSED  \] 1 test' "$work/screen.log" || fail "the on-screen test did not run: $(cat "$work/screen.log")"
"$root/tools/wine-run" "$prefix" --setup >/dev/null
wine reg import "Z:$work/products.reg" >/dev/null 2>&1 || fail "the products' key could not be put back"

step "a setup and the uninstaller while navigator.exe runs stop, say why and change nothing"
# Without a window manager a window Wine manages takes 2 s to close.
wine reg add 'HKCU\Software\Wine\AppDefaults\navigator.exe\X11 Driver' /v Managed /d N /f >/dev/null
wine "$default_dir\\navigator.exe" >"$work/navigator.log" 2>&1 &
navigator=$!
DISPLAY=$QUELLORY_WINE_DISPLAY timeout 30 xdotool search --sync --onlyvisible --class navigator.exe >/dev/null ||
  fail "navigator.exe did not start"
status=0
wine "$setup" /S 2>"$work/busy.err" || status=$?
[ "$status" -eq 2 ] || fail "the setup over a running navigator.exe ended with $status, not 2"
expect_said "$work/busy.err" "$default_dir\\navigator.exe is in use" "the setup over a running navigator.exe"
status=0
rest_of_line _?= "$default_dir"
wine "$install_dir/uninstall.exe" /S "${words[@]}" 2>"$work/busy.err" || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller beside a running navigator.exe ended with $status, not 2"
expect_said "$work/busy.err" "$default_dir\\navigator.exe is in use" "the uninstaller beside a running navigator.exe"
expect_installed "$install_dir" "$folder"
expect_registered "$default_dir" "$version"
# Closed as a user closes it; taskkill without /F sends WM_CLOSE.
wine taskkill /IM navigator.exe >/dev/null || fail "taskkill found no navigator.exe"
wait "$navigator" || fail "navigator.exe ended with status $? after WM_CLOSE"

step "the installed convhost.exe converts through the installed plugins"
# The log goes into the installed folder, where the removal must keep it.
ffmpeg -v error -f lavfi -i sine=frequency=1000:duration=1 -ac 2 -ar 48000 "$work/tone.wav"
log="$default_dir\\tracekit.log"
TRACEKIT_LOG=$log wine "$default_dir\\convhost.exe" "Z:$work/tone.wav" "Z:$work/tone.ac3" \
  >"$work/convhost.log" 2>&1 || fail "convhost.exe failed: $(cat "$work/convhost.log")"
codec=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$work/tone.ac3")
[ "$codec" = ac3 ] || fail "convhost.exe wrote no AC-3 stream (ffprobe: '$codec')"
[ -s "$(unix_path "$log")" ] || fail "a52enc.dll wrote no line to the tracekit log"

# --- reinstall and upgrade ------------------------------------------------
user_file="My notes.txt"
echo "a user's own file" >"$install_dir/$user_file"
not_ours=(tracekit.log "$user_file")

step "reinstall over itself"
wine "$setup" /S || fail "the reinstall failed"
expect_installed "$install_dir" "$folder" "${not_ours[@]}"
expect_registered "$default_dir" "$version"

step "install version 0.0.9 over it, then $version over that"
wine "$work/OtherSetup.exe" /S || fail "installing 0.0.9 failed"
expect_installed "$install_dir" "$other" "${not_ours[@]}"
expect_registered "$default_dir" 0.0.9
wine "$setup" /S || fail "installing $version over 0.0.9 failed"
expect_installed "$install_dir" "$folder" "${not_ours[@]}"
[ ! -e "$install_dir/Legacy" ] || fail "the folder only 0.0.9 had is still there"
expect_registered "$default_dir" "$version"

# --- removal --------------------------------------------------------------
# Another product's key under the products' key: the removal leaves it,
# and so the products' key too.
wine reg add "$products_key\\7" /v ExePath /d 'C:\Other\product.exe' /f >/dev/null

step "uninstall.exe /S _?=$default_dir"
# _?= runs the uninstaller in place and waits for it; it cannot remove
# itself then, which is the caller's part.
rest_of_line _?= "$default_dir"
wine "$install_dir/uninstall.exe" /S "${words[@]}" || fail "the uninstaller failed"
rm "$install_dir/uninstall.exe"
diff -u <(printf '%s\n' "${not_ours[@]}" | LC_ALL=C sort) <(files_of "$install_dir") >&2 ||
  fail "the uninstaller did not remove exactly its own files"
[ -z "$(find "$install_dir" -mindepth 1 -type d)" ] || fail "the uninstaller left folders of its own"
expect_unregistered
exported=$(reg_export "$products_key\\7")
[ "$(reg_value ExePath)" = 'C:\Other\product.exe' ] || fail "the uninstaller touched another product's key"
wine reg delete "$products_key" /f >/dev/null
rm -r "$install_dir"

# --- another folder ---------------------------------------------------------
other_dir='C:\Quellory Prüfung'
other_install=$(unix_path "$other_dir")
step "silent install into $other_dir; a setup without /D= goes there too"
rest_of_line /D= "$other_dir"
wine "$setup" /S "${words[@]}" || fail "the install into $other_dir failed"
expect_installed "$other_install" "$folder"
expect_registered "$other_dir" "$version"
wine "$setup" /S || fail "the reinstall into $other_dir failed"
[ ! -e "$install_dir" ] || fail "a setup without /D= did not go where the suite is"
expect_installed "$other_install" "$folder"

step "a setup with another /D= moves the suite there"
rest_of_line /D= "$default_dir"
wine "$setup" /S "${words[@]}" || fail "the install into $default_dir failed"
[ ! -e "$other_install" ] || fail "$other_dir is still there: $(files_of "$other_install" | tr '\n' ' ')"
expect_installed "$install_dir" "$folder"
expect_registered "$default_dir" "$version"

step "removal by the uninstaller alone, as \"Apps & features\" runs it"
# The uninstaller copies itself away, starts the copy and returns; the copy
# removes the folder.
wine "$install_dir/uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 150); do [ -e "$install_dir" ] || break; sleep 0.2; done
[ ! -e "$install_dir" ] || fail "$default_dir is still there: $(files_of "$install_dir" | tr '\n' ' ')"
expect_unregistered
if wine reg query "$products_key" >/dev/null 2>&1; then fail "the empty $products_key is still there"; fi

step "a first install that fails leaves nothing behind"
# A running program of another maker holds the name navigator.exe there.
busy_dir='C:\Busy Folder'
busy=$(unix_path "$busy_dir")
mkdir -p "$busy"
cp "$drive_c/windows/system32/notepad.exe" "$busy/navigator.exe"
wine "$busy_dir\\navigator.exe" >/dev/null 2>&1 &
holder=$!
DISPLAY=$QUELLORY_WINE_DISPLAY timeout 30 xdotool search --sync --onlyvisible --class navigator.exe >/dev/null ||
  fail "the stand-in program did not start"
rest_of_line /D= "$busy_dir"
status=0
wine "$setup" /S "${words[@]}" 2>"$work/busy.err" || status=$?
[ "$status" -eq 2 ] || fail "the setup into a folder with a busy file ended with $status, not 2"
expect_said "$work/busy.err" "$busy_dir\\navigator.exe is in use" "the failed first install"
[ "$(files_of "$busy")" = navigator.exe ] || fail "the failed setup left files: $(files_of "$busy" | tr '\n' ' ')"
expect_unregistered
wine taskkill /IM navigator.exe /F >/dev/null
wait "$holder" || true
rm -r "$busy"

rm "$running"
echo "setup_test: passed in ${SECONDS}s"
