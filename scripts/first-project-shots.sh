#!/usr/bin/env bash
# A new user's first project, played with mouse and keys on the real program under Xvfb, with
# screenshots of what the user sees along the way:
#   01-start-page.png       the start window of a first start (no settings)
#   02-library.png          the library after importing a folder (the broken file refused)
#   03-timeline.png         the timeline with both clips, the picture and the music
#   04-player-mid-play.png  the player while the project plays
#   05-export-progress.png  the export's progress window
#   06-export-result.png    the progress window when the export has ended
#   (and 02-import-failures.png, the import's failure window; 07-start-page-again.png, the start
#   window after the project was closed)
# Usage: scripts/first-project-shots.sh OUTPUT_FOLDER
# Environment: BUILD_DIR (default build; relative to the repository or absolute), SHOTS_DISPLAY (default 82; an Xvfb is started there
# unless one runs), KEEP_WORK=1 keeps the temporary home and media.
# The screen is 1600 x 1000 and the program maximises itself: the clicks below are placed for that.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:?usage: $0 OUTPUT_FOLDER}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$(pwd)/$BUILD_DIR ;; esac
PROGRAM=$BUILD_DIR/vantelo
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM: build it first" >&2; exit 1; }
for tool in Xvfb xdotool import ffmpeg; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

DISPLAY_NUMBER=${SHOTS_DISPLAY:-82}
export DISPLAY=:$DISPLAY_NUMBER
WORK=$(mktemp -d)
XVFB_PID=
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ "${KEEP_WORK:-0}" = 1 ] && echo "work folder kept: $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT
step() { echo "== $*"; }
fail() { echo "FAILED in $CURRENT: $*" >&2; exit 1; }
shot() { import -window root "$OUT/$1"; echo "   screenshot $OUT/$1"; }
# Waits up to $2 seconds for a visible window whose name matches $1; prints its id.
wait_window() {
  local id
  for _ in $(seq 1 $(( $2 * 4 ))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  return 1
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }
double_click() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; sleep 0.6; }
drag() { # x1 y1 x2 y2
  xdotool mousemove "$1" "$2" mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(( $1 + ($3 - $1) * i / 8 )) $(( $2 + ($4 - $2) * i / 8 )); sleep 0.05
  done
  xdotool mouseup 1; sleep 0.6
}

if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 40); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.25; done
fi

CURRENT="making the media"
step "$CURRENT"
MEDIA="$WORK/My media"
mkdir -p "$MEDIA"
clip() { # file base-colour bar-colour bar-size overlay-place seconds tone
  ffmpeg -nostdin -y -v error -f lavfi -i "color=c=$2:s=1920x1080:r=25:d=$6" \
    -f lavfi -i "color=c=$3:s=$4:r=25:d=$6" -f lavfi -i "sine=frequency=$7:sample_rate=44100:duration=$6" \
    -filter_complex "[0][1]overlay=$5:eval=frame,format=yuv420p[v]" -map "[v]" -map 2 \
    -c:v libx264 -preset ultrafast -b:v 600k -g 25 -c:a aac -b:a 64k -ac 2 -shortest "$1"
}
clip "$MEDIA/beach.mp4" 0x3050A0 white 192x1080 "x='192*t':y=0" 10 440
clip "$MEDIA/city.mp4" 0xC06020 black 1920x108 "x=0:y='180*t'" 6 660
ffmpeg -nostdin -y -v error -f lavfi -i testsrc=s=320x180:r=30:d=3 -f lavfi -i sine=frequency=330:duration=3 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$WORK/phone-plain.mp4"
ffmpeg -nostdin -y -v error -i "$WORK/phone-plain.mp4" -c copy -metadata:s:v:0 rotate=90 "$MEDIA/phone.mp4"
ffmpeg -nostdin -y -v error -f lavfi -i color=c=black:s=480x270:d=1 \
  -vf "format=rgba,geq=r='16':g='200':b='16':a='if(between(X,120,359)*between(Y,68,201),255,0)'" \
  -frames:v 1 -update 1 "$MEDIA/logo.png"
ffmpeg -nostdin -y -v error -f lavfi -i "aevalsrc=0.4*sin(2*PI*440*t)|0.4*sin(2*PI*440*t):s=44100:c=stereo:d=12" \
  "$MEDIA/song.mp3"
echo "this is not a video, only its name says so" > "$MEDIA/broken.mp4"

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
  XDG_CACHE_HOME="$WORK/home/.cache"
# A runtime folder of its own: the single-instance channel lives there, so that another copy of the
# program running for the same user elsewhere does not take this one's start.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8

CURRENT="step 1: start page"
step "$CURRENT"
"$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!
START=$(wait_window 'Vantelo' 60) || fail "no start window"
sleep 1
shot 01-start-page.png
# New project: the start window's first button (the window is 420 x 260, centred).
eval "$(xdotool getwindowgeometry --shell "$START")"
click $(( X + 210 )) $(( Y + 89 ))
sleep 4

CURRENT="step 2: import a folder"
step "$CURRENT"
# A click on the empty library's picture opens the import dialog; it takes the folder, then the
# names (the broken file among them).
click 265 386
sleep 2
xdotool type --delay 15 "$MEDIA/"
xdotool key Return; sleep 1.5
xdotool type --delay 15 '"beach.mp4" "city.mp4" "logo.png" "song.mp3" "phone.mp4" "broken.mp4"'
sleep 0.5
xdotool key Return
wait_window 'Vantelo' 5 >/dev/null
sleep 8
shot 02-import-failures.png
# The failure window lists the broken file; its OK button closes it.
click 1019 609
sleep 1.5
shot 02-library.png

CURRENT="step 3: the timeline"
step "$CURRENT"
# Tiles by name: beach, city, logo / phone, song. Double clicks add both clips; the
# picture is dragged onto the upper edge of the main row (a picture-in-video row above it); a
# double click puts the music on a music row.
double_click 128 109
double_click 255 109
click 1200 940; xdotool key Home; sleep 1
drag 381 109 100 848
sleep 1
double_click 255 225
sleep 2
shot 03-timeline.png

CURRENT="step 4: play"
step "$CURRENT"
xdotool key Home; sleep 1
# The player's play button.
click 729 686
sleep 3
shot 04-player-mid-play.png
click 729 686
sleep 1

CURRENT="step 7: export"
step "$CURRENT"
# The Export button, then the export dialog's own Export button (MP4, 1920 x 1080 by default).
click 1517 737
sleep 3
# The dialog (862 x 600) stands in the middle of the screen; its Export button at the bottom right.
click 1118 719
sleep 3
shot 05-export-progress.png
# The progress window stays with its result once the export has ended.
for _ in $(seq 1 600); do grep -q "export result" "$WORK/program.log" && break; sleep 0.5; done
sleep 2
shot 06-export-result.png
OUTPUT=$(find "$HOME" -name '*.mp4' -newer "$MEDIA/broken.mp4" | head -1)
[ -n "$OUTPUT" ] || fail "no exported file"
ffmpeg -nostdin -v error -xerror -i "$OUTPUT" -f null - || fail "the exported file does not decode"
echo "   exported $OUTPUT"

CURRENT="step 8: exit"
step "$CURRENT"
# Close the progress window and the export dialog, then the title bar's close (to the start
# window), then close the start window: that ends the program.
xdotool key Escape; sleep 1.5
xdotool key Escape; sleep 1.5
click 1582 18
START=
for _ in $(seq 1 80); do
  for id in $(xdotool search --onlyvisible --name 'Vantelo' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" = 420 ] && START=$id
  done
  [ -n "$START" ] && break
  sleep 0.25
done
[ -n "$START" ] || fail "no start window after closing the project"
sleep 1
shot 07-start-page-again.png
# Escape closes the start window, as its close box would; that ends the program.
xdotool windowfocus --sync "$START" key Escape 2>/dev/null || xdotool key Escape
set +e
wait "$APP_PID"
CODE=$?
set -e
APP_PID=
[ "$CODE" = 0 ] || fail "exit code $CODE"
echo "exit code 0; screenshots in $OUT"
