#!/bin/sh
# The packages as Debian's tools see them: lintian with no error, no
# warning and, down to its informational level, no hardening tag;
# hardening-check content with every ELF; a valid desktop entry and
# AppStream file, the files where the system layout puts them, the two
# configuration files as conffiles.
# Usage: check_packages.sh PACKAGE_DIR
set -eu
dir=$1
fail() { echo "check_packages: $*" >&2; exit 1; }
for tool in lintian hardening-check dpkg-buildflags file desktop-file-validate appstreamcli; do
  command -v $tool >/dev/null || { echo "skipped: $tool is missing (tools/bootstrap package)"; exit 77; }
done

lintian -I --tag-display-limit 0 "$dir"/*.deb >"$dir/lintian.txt" 2>&1 || true
cat "$dir/lintian.txt"
! grep -E '^[EW]: ' "$dir/lintian.txt" >/dev/null || fail "lintian reports errors or warnings"
! grep -E '^[EWI]: [^ ]+ hardening-' "$dir/lintian.txt" >/dev/null || fail "lintian reports a hardening tag"

x=$dir/extracted
rm -rf "$x"
for deb in "$dir"/*.deb; do dpkg-deb -x "$deb" "$x"; done

# hardening-check asks for what this system's dpkg-buildflags can give:
# control flow protection only where it offers the feature ("branch").
features=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --query-features hardening)
skip=
printf '%s\n' "$features" | grep -qx 'Feature: branch' || skip=--nocfprotection
# The plugins call only unfortifiable functions (packaging/debian/
# quellory-convhost/lintian-overrides): that one line is their false alarm.
false_alarm=' Fortify Source functions: no, only unprotected functions found!'
elves=0
for f in $(find "$x" -type f | sort); do
  file -b "$f" | grep -q '^ELF' || continue
  elves=$((elves + 1))
  report=$(hardening-check --quiet $skip "$f") && continue
  failing=$(printf '%s\n' "$report" | tail -n +2 | grep -v '(ignored)$')
  case $f in
    */quellory/plugins/*.so) [ "$failing" = "$false_alarm" ] && continue ;;
  esac
  fail "hardening-check: $report"
done
[ $elves -ge 7 ] || fail "only $elves ELF files in the packages"
echo "hardening-check passes on $elves ELF files${skip:+ ($skip: dpkg-buildflags has no branch protection here)}"
for app in Navigator VideoHeron; do
  desktop-file-validate "$x/usr/share/applications/example.quellory.$app.desktop"
  appstreamcli validate --no-net "$x/usr/share/metainfo/example.quellory.$app.metainfo.xml"
done

contents() { dpkg-deb -c "$dir/$1"_*.deb | awk '{ print $6 }'; }
has() { contents "$1" | grep -qx "$2" || fail "$1 lacks $2"; }
has quellory-navigator ./usr/lib/quellory/navigator/navigator
has quellory-navigator ./usr/share/quellory/navigator/NaviSkin/Main.png
has quellory-navigator ./etc/quellory/registry.d/
has quellory-navigator ./usr/share/icons/hicolor/scalable/apps/example.quellory.Navigator.svg
has quellory-convhost ./usr/bin/convhost
has quellory-convhost ./usr/share/bash-completion/completions/convhost
for plugin in a52enc passthru rgbmovie; do
  contents quellory-convhost | grep -qE "^\./usr/lib/[^/]+-linux-gnu/quellory/plugins/$plugin\.so$" || fail "no $plugin.so"
done
contents libtracekit0 | grep -qE '^\./usr/lib/[^/]+-linux-gnu/libtracekit\.so\.0\.' || fail "no libtracekit.so.0.*"
has quellory-video-heron ./usr/bin/quellory-video-heron
has quellory-video-heron ./usr/share/icons/hicolor/scalable/apps/example.quellory.VideoHeron.svg
has quellory-video-heron ./usr/share/man/man1/quellory-video-heron.1.gz
has quellory-video-heron ./etc/quellory/registry.d/video-heron.reg
grep -q '^MimeType=video/mp4;' "$x/usr/share/applications/example.quellory.VideoHeron.desktop" || fail "Video Heron opens no video"
[ "$(grep ExePath "$x/etc/quellory/registry.d/video-heron.reg")" = '"ExePath"="/usr/bin/quellory-video-heron"' ] ||
  fail "video-heron.reg names another program: $(cat "$x/etc/quellory/registry.d/video-heron.reg")"
[ "$(dpkg-deb --info "$dir"/quellory-video-heron_*.deb conffiles)" = /etc/quellory/registry.d/video-heron.reg ] ||
  fail "video-heron.reg is not a conffile"
dpkg-deb -f "$dir"/quellory-video-heron_*.deb Depends | grep -q 'quellory-convhost' || fail "Video Heron does not depend on quellory-convhost"
has quellory-plugin-dev ./usr/bin/quellory-plugin-check
has quellory-plugin-dev ./usr/include/quellory/plugin_interface.h
contents quellory-plugin-dev | grep -qE '/pkgconfig/quellory-plugin\.pc$' || fail "no quellory-plugin.pc"

conffiles=$(dpkg-deb --info "$dir"/quellory-navigator_*.deb conffiles)
[ "$conffiles" = "$(printf '/etc/quellory/Sys.dat\n/etc/quellory/DownLoad.ini')" ] || fail "conffiles: $conffiles"
dpkg-deb -f "$dir"/quellory-navigator_*.deb Depends | grep -q 'fonts-wine' || fail "the launcher does not depend on fonts-wine"
echo "the five packages pass lintian, desktop-file-validate and appstreamcli"
