#!/usr/bin/env bash
# Runs a test command on an X server of its own with a window manager: Xvfb on a display it picks
# itself (-displayfd, so parallel runs never share one) and openbox on it, which maps, places and
# moves windows as a desktop does; the command then runs on the xcb platform. The offscreen
# platform has no window manager, so the placement of a window relative to its owner, which only
# goes wrong while the manager has not yet placed that owner, can only be tested here.
# A desktop also has a session bus, which Qt's accessibility bridge asks at the first window. Without
# one, the D-Bus library forks the process to autolaunch a bus; a child forked from a sanitized,
# threaded process can wait forever on a lock another thread held at the fork, and the program never
# shows a window. The run gets a private bus of its own instead.
# The servers end with the command; its exit status is the script's.
set -u
work=$(mktemp -d)
xvfb=""
wm=""
bus=""
stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    [ -n "$bus" ] && kill "$bus" 2>/dev/null && wait "$bus" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT

# Waits until a server started in the background (pid $1) has written its address to file $2; on
# failure says so ($3 names it), shows its log $4 and ends the run.
await_address() {
    for _ in $(seq 100); do
        [ -s "$2" ] && return 0
        kill -0 "$1" 2>/dev/null || break
        sleep 0.05
    done
    [ -s "$2" ] && return 0
    echo "run-with-window-manager: $3 did not start" >&2
    cat "$4" >&2
    exit 1
}

# Xvfb on a display of its own, and openbox on it. With several servers started at the same instant,
# about one start in thirty gives a display the manager cannot open ("Failed to open the display"),
# though Xvfb named it and reported nothing: such a start is made again, up to three times.
start_desktop() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    await_address "$xvfb" "$work/display" Xvfb "$work/xvfb.log"
    export DISPLAY=":$(head -n1 "$work/display")"

    # The manager's own files go to the run's folder, not to the user's.
    mkdir -p "$work/config" "$work/cache"
    XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm=$!
    # The manager is ready once it has announced itself on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
for attempt in 1 2 3; do
    start_desktop && break
    echo "run-with-window-manager: openbox did not start on $DISPLAY (attempt $attempt)" >&2
    cat "$work/wm.log" "$work/xvfb.log" >&2
    [ "$attempt" = 3 ] && exit 1
    kill "$wm" "$xvfb" 2>/dev/null
    wait "$wm" "$xvfb" 2>/dev/null
    wm=""
    xvfb=""
    : >"$work/display"
done

dbus-daemon --session --nofork --print-address=4 4>"$work/bus" >"$work/bus.log" 2>&1 &
bus=$!
await_address "$bus" "$work/bus" "the session bus" "$work/bus.log"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

export QT_QPA_PLATFORM=xcb
"$@"
