#!/bin/sh
# Installs the packages into a fresh Debian 12 root with apt, as a user
# would, runs each program there, removes the packages and checks that
# nothing of ours is left but the configuration a removal keeps.
#
# The minbase root is made once with debootstrap and kept as a tar file in
# CACHE_DIR, with apt's downloaded archives beside it, so a rerun needs no
# network unless the archive moved on; the root itself stays only when the
# test failed, for a look. Needs root (debootstrap, chroot,
# mount); skipped with exit code 77 otherwise.
# Usage: fresh_root_install.sh PACKAGE_DIR CACHE_DIR
set -eu
packages=$1 cache=$2
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing into a fresh root needs root (debootstrap, chroot, mount)"
command -v debootstrap >/dev/null || skip "debootstrap is missing (tools/bootstrap package)"
fail() { echo "fresh_root_install: $*" >&2; exit 1; }
step() { echo "--- $(date +%T) $*"; }

mkdir -p "$cache/archives"
base=$cache/bookworm-minbase.tar
if [ ! -f "$base" ]; then
  step "debootstrap --variant=minbase bookworm (once; kept in $base)"
  rm -rf "$cache/base"
  debootstrap --variant=minbase bookworm "$cache/base" http://deb.debian.org/debian >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log" >&2; fail "debootstrap failed"; }
  chroot "$cache/base" apt-get clean
  tar -C "$cache/base" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$cache/base"
fi

root=$cache/root
cleanup() {
  for m in "$root/var/cache/apt/archives" "$root/proc"; do
    mountpoint -q "$m" 2>/dev/null && umount "$m"
  done
  return 0
}
trap cleanup EXIT
cleanup
rm -rf "$root"
mkdir -p "$root"
step "a fresh root from $base"
tar -C "$root" -xf "$base"
mount -t proc proc "$root/proc"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/tmp/debs"
cp "$packages"/*.deb "$root/tmp/debs/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

step "apt-get install ./*.deb man-db"
in_root apt-get update -q >"$cache/apt.log" 2>&1 || { cat "$cache/apt.log" >&2; fail "apt-get update failed"; }
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /tmp/debs/*.deb man-db' \
  >>"$cache/apt.log" 2>&1 || { tail -30 "$cache/apt.log" >&2; fail "apt-get install failed"; }

step "convhost --demo, convhost --list, man -w convhost"
in_root convhost --demo /tmp/demo >/dev/null 2>&1 || fail "convhost --demo failed"
for f in demo.avi demo.ac3 demo.vob; do [ -s "$root/tmp/demo/$f" ] || fail "convhost --demo wrote no $f"; done
list=$(in_root convhost --list 2>/dev/null)
for plugin in a52enc passthru rgbmovie; do
  echo "$list" | grep -q "^$plugin " || fail "convhost --list does not show $plugin"
done
[ "$(in_root man -w convhost)" = /usr/share/man/man1/convhost.1.gz ] || fail "man -w convhost: $(in_root man -w convhost 2>&1)"
in_root quellory-plugin-check "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quellory/plugins/passthru.so" >/dev/null 2>&1 ||
  fail "quellory-plugin-check fails on the installed passthru.so"

step "quellory-navigator -platform offscreen"
mkdir -m 700 "$root/tmp/runtime"
# Qt says so when it creates the main window with the skin's shape, which
# the offscreen platform cannot apply; the launcher then runs until killed.
set +e
in_root env XDG_RUNTIME_DIR=/tmp/runtime timeout 5 quellory-navigator -platform offscreen >"$cache/navigator.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 124 ] || fail "the launcher ended with $rc before 5 s: $(cat "$cache/navigator.log")"
grep -q "setting window masks" "$cache/navigator.log" || fail "the launcher made no shaped window: $(cat "$cache/navigator.log")"

step "quellory-video-heron --help, -platform offscreen, man -w quellory-video-heron"
in_root quellory-video-heron --help | grep -q '^Usage: quellory-video-heron' || fail "quellory-video-heron --help shows no usage"
set +e
in_root env XDG_RUNTIME_DIR=/tmp/runtime HOME=/tmp timeout 5 quellory-video-heron -platform offscreen >"$cache/heron.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 124 ] || fail "Video Heron ended with $rc before 5 s: $(cat "$cache/heron.log")"
[ "$(in_root man -w quellory-video-heron)" = /usr/share/man/man1/quellory-video-heron.1.gz ] || fail "no manual page for Video Heron"
grep -qx '"ExePath"="/usr/bin/quellory-video-heron"' "$root/etc/quellory/registry.d/video-heron.reg" ||
  fail "video-heron.reg does not name the installed command"

step "apt-get remove"
ours="quellory-navigator quellory-video-heron quellory-convhost quellory-plugin-dev libtracekit0"
in_root apt-get remove -y -q $ours >>"$cache/apt.log" 2>&1 || fail "apt-get remove failed"
# What users made (convhost's log under ~/.local/state) is theirs to keep.
left=$(cd "$root" && find . -xdev \( -path ./tmp -o -path ./proc -o -path ./var/cache/apt -o -path ./var/lib/dpkg \
  -o -path ./var/log -o -path ./root -o -path ./home \) -prune -o \( -iname '*quellory*' -o -name '*convhost*' -o -name '*tracekit*' \) -print | sort)
kept=$(printf '%s\n' ./etc/quellory)
[ "$left" = "$kept" ] || fail "left after removal: $left"
# Video Heron's registry entry is a conffile too, kept until a purge.
[ "$(ls "$root/etc/quellory")" = "$(printf 'DownLoad.ini\nSys.dat\nregistry.d')" ] ||
  fail "/etc/quellory after removal holds: $(ls -A "$root/etc/quellory")"
in_root dpkg --purge $ours >>"$cache/apt.log" 2>&1 || fail "dpkg --purge failed"
[ ! -e "$root/etc/quellory" ] || fail "/etc/quellory is left after purge"
cleanup
# The root is left for a look only when something failed.
rm -rf "$root"
step "done: installed, ran, removed; only the configuration was kept"
