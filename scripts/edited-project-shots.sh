#!/usr/bin/env bash
# A user's edited project, walked through on the real program under Xvfb with a screenshot of the
# screen at each named step (the start page, the import, the clip panel, ... the export), numbered
# in the order taken. The steps are the end-to-end test's own (EditedProject in the e2e suite): the
# same clicks and keys, on a real X server instead of the offscreen platform.
# Usage: scripts/edited-project-shots.sh OUTPUT_FOLDER
# Environment: BUILD_DIR (default build; relative to the repository or absolute), SHOTS_DISPLAY
# (default 83; an Xvfb is started there unless one runs).
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:?usage: $0 OUTPUT_FOLDER}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$(pwd)/$BUILD_DIR ;; esac
TESTS=$BUILD_DIR/tests/e2e_tests
[ -x "$TESTS" ] || { echo "no test program at $TESTS: build the e2e_tests target first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }

export DISPLAY=:${SHOTS_DISPLAY:-83}
WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
if ! xdpyinfo >/dev/null 2>&1 && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  sleep 1
fi

# A home, settings and runtime folder of its own, so no other running editor is found.
mkdir -m 700 -p "$WORK/runtime" "$WORK/home" "$WORK/config"
rm -f "$OUT"/[0-9][0-9]-*.png
HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime XDG_CONFIG_HOME=$WORK/config QT_QPA_PLATFORM=xcb \
  VANTELO_SHOTS_DIR=$OUT "$TESTS" --gtest_filter='EditedProject.*'
ls "$OUT"/[0-9][0-9]-*.png
