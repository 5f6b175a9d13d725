#!/usr/bin/env bash
# A picture of the standalone application after one press of Generate, for a person to
# look at; not a test. Starts the built application on a virtual display of its own,
# waits for the page, clicks Generate and saves the application's window:
#
#   tests/editor/standalone_screenshot.sh [build folder]    (default: build)
#
# writes <build folder>/test-artifacts/standalone-after-generate.png. Needs Xvfb,
# xwininfo and ImageMagick; clicks with xdotool where it is installed, else through the
# X server's XTest extension from python3. HOME is a temporary folder, so the
# application's settings file and the user's own are never touched.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
app="$build/LumenoMIDI_artefacts/Release/Standalone/Lumeno MIDI"
out="$build/test-artifacts/standalone-after-generate.png"

# Where the page lays out the Generate button inside its 820 x 560 editor (the middle of
# the first button of the bar above the piano roll), in pixels from the editor's corner.
generate_x=298
generate_y=56

[[ -x "$app" ]] || { echo "no application at $app: build LumenoMIDI_Standalone first" >&2; exit 1; }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/lumeno-screenshot.XXXXXX")"
xvfb_pid=""
app_pid=""
cleanup() {
    local status=$?
    [[ -z "$app_pid" ]] || kill -- "-$app_pid" 2> /dev/null || true
    for pid in $app_pid $xvfb_pid; do
        if kill "$pid" 2> /dev/null; then
            wait "$pid" 2> /dev/null || true
        fi
    done
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT

# Calls "$@" every 200 ms until it succeeds, for at most $1 seconds.
wait_for() {
    local seconds="$1"
    shift
    local tries=$((seconds * 5))
    until "$@"; do
        ((--tries > 0)) || return 1
        sleep 0.2
    done
}

# A display number nobody uses, chosen by the X server itself.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$scratch/display" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$scratch/display")"
export DISPLAY

mkdir -p "$scratch/home"
# In a session of its own, so that its web view's helper processes end with it.
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" setsid "$app" > "$scratch/app.log" 2>&1 &
app_pid=$!

# The page is the one 820 x 560 window (the web view's, inside the application's); the
# tree lists each window's position on the screen last, as in "+233+136".
page_window() { xwininfo -root -tree 2> /dev/null | awk '$0 ~ / 820x560\+/ { print $1, $NF; exit }'; }
page_is_open() { [[ -n "$(page_window)" ]]; }
wait_for 30 page_is_open || { echo "the application's page did not open; its output:" >&2; cat "$scratch/app.log" >&2; exit 1; }

# The page first shows at the corner of the application's window and moves below the
# window's title bar a moment later, so it is looked up again until it stays put.
locate_page() { read -r page_id page_x page_y < <(page_window | tr '+' ' '); }

# The page has drawn itself when its area holds more than the background's few colours
# and it stays where it is, unchanged, for half a second.
shoot_page() { import -window root -crop "820x560+$page_x+$page_y" +repage "$1"; }
page_is_drawn() {
    locate_page
    local before="$page_x $page_y"
    shoot_page "$scratch/page-1.png"
    sleep 0.5
    locate_page
    [[ "$page_x $page_y" == "$before" ]] || return 1
    shoot_page "$scratch/page-2.png"
    (($(identify -format %k "$scratch/page-2.png") > 64)) &&
        [[ "$(compare -metric AE "$scratch/page-1.png" "$scratch/page-2.png" null: 2>&1)" == 0 ]]
}
wait_for 30 page_is_drawn || { echo "the page did not draw" >&2; exit 1; }

# The inside of the piano roll, which fills with notes after Generate.
shoot_roll() { import -window root -crop "540x340+$((page_x + 260))+$((page_y + 150))" +repage "$1"; }
roll_has_changed() {
    shoot_roll "$scratch/roll-now.png"
    local changed
    changed="$(compare -metric AE -fuzz 10% "$scratch/roll-empty.png" "$scratch/roll-now.png" null: 2>&1 || true)"
    (($(awk '{ print int($1) }' <<< "$changed") > 2000))
}
shoot_roll "$scratch/roll-empty.png"

click_at() {
    if command -v xdotool > /dev/null; then
        xdotool mousemove "$1" "$2" sleep 0.2 click 1
    else
        python3 - "$1" "$2" << 'PY'
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
if not display:
    sys.exit("no X display")
# The web view sees the pointer arrive before the press, as it would from a hand.
xtst.XTestFakeMotionEvent(display, -1, int(sys.argv[1]), int(sys.argv[2]), 0)
x11.XSync(display, 0)
time.sleep(0.2)
for pressed in (1, 0):
    xtst.XTestFakeButtonEvent(display, 1, pressed, 0)
    x11.XSync(display, 0)
    time.sleep(0.05)
x11.XCloseDisplay(display)
PY
    fi
}

# A page that has just drawn itself may not take clicks yet, so an unanswered click is
# repeated a few times.
for attempt in 1 2 3 4 5; do
    click_at $((page_x + generate_x)) $((page_y + generate_y))
    if wait_for 3 roll_has_changed; then
        break
    fi
    ((attempt < 5)) || echo "warning: the roll stayed empty after every click on Generate" >&2
done

# The application's own window: the page's ancestor just below the root window.
top_id="$page_id"
while :; do
    read -r parent root < <(xwininfo -children -id "$top_id" | awk '/Parent window id/ { p = $4 } /Root window id/ { r = $4 } END { print p, r }')
    [[ "$parent" != "$root" ]] || break
    top_id="$parent"
done
geometry="$(xwininfo -id "$top_id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { printf "%dx%d+%d+%d", w, h, x, y }')"

mkdir -p "$(dirname "$out")"
import -window root -crop "$geometry" +repage "$out"
echo "$out"
