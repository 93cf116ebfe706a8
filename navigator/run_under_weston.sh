#!/bin/sh
# Runs a test program under a private headless Wayland compositor (weston,
# drawn by its CPU renderer so that screenshots work); exit 77 tells CTest
# to skip (the test program itself says so where Qt has no Wayland platform).
if ! command -v weston >/dev/null 2>&1 || ! command -v weston-screenshooter >/dev/null 2>&1; then
    echo "weston is not installed: skipping the Wayland window test" >&2
    exit 77
fi

# Nothing of the user's session: a runtime folder, socket and settings of our own.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/navigator-weston.XXXXXX") || exit 1
chmod 700 "$runtime"
weston_pid=
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT INT TERM
cat > "$runtime/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff3c8d5a
panel-position=none
locking=false
animation=none
startup-animation=none
INI
unset DISPLAY WAYLAND_SOCKET
export XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime" WAYLAND_DISPLAY=navigator-test
weston --backend=headless-backend.so --use-pixman --width=1280 --height=800 --socket="$WAYLAND_DISPLAY" \
    --debug --idle-time=0 --config="$runtime/weston.ini" --log="$runtime/weston.log" &
weston_pid=$!
tries=0
until [ -S "$runtime/$WAYLAND_DISPLAY" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 "$weston_pid" 2>/dev/null; then
        echo "weston did not start:" >&2
        cat "$runtime/weston.log" >&2
        exit 1
    fi
    sleep 0.05
done
QT_QPA_PLATFORM=wayland SCREENSHOT_DIR="$runtime" "$@"
