#!/bin/sh
# Runs a test program on a private X server; exit 77 tells CTest to skip.
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed: skipping the X window test" >&2
    exit 77
fi
# XVFB_SCREEN sets another screen size, such as 1280x800x24.
exec xvfb-run -a -s "-screen 0 ${XVFB_SCREEN:-1024x640x24} -nolisten tcp" "$@"
