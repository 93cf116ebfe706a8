#!/bin/sh
# Makes the packages of the build tree into OUT_DIR (a fresh folder), as
# `make package` does into build/packages.
# Usage: build_packages.sh BUILD_DIR OUT_DIR
set -eu
rm -rf "$2"
mkdir -p "$2"
cd "$1"
cpack --config CPackConfig.cmake -B "$2" >"$2/cpack.log" 2>&1 || { cat "$2/cpack.log" >&2; exit 1; }
ls "$2"/*.deb
