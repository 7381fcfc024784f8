#!/usr/bin/env bash
# The wheel step as the X server shows it: the viewer, started on a folder of 20 radiographs of
# 3000 x 3000 (one study, 1 x 1 on the screen), under Xvfb (1600 x 1000) with openbox; the
# watcher (wheel_to_screen.c) turns the wheel over the image through XTest, STEPS notches down
# and as many back up, and times each notch to the window's XDamage reports: the first one over
# the image and the last one of the step (the whole window: image, thumbnails, ribbon). A
# screenshot of the window before the steps goes to SHOT when given.
# Usage (from the project's root, after building zavrix-viewer, zavrix-make-radiographs and
# zavrix-wheel-to-screen):
#   bench/frames_viewer/run-wheel-to-screen.sh [BUILD_DIR] [DISPLAY] [STEPS] [SHOT]
# Needs: xvfb, openbox, xdotool, x11-apps (xwd) for the screenshot.
set -euo pipefail
build=${1:-build/relwithdebinfo}
display=${2:-:180}
steps=${3:-19}
shot=${4:-}
viewer=$build/zavrix-viewer
make=$build/bench/frames_viewer/zavrix-make-radiographs
watch=$build/bench/frames_viewer/zavrix-wheel-to-screen
for f in "$viewer" "$make" "$watch"; do
    [ -x "$f" ] || { echo "build $f first"; exit 2; }
done
. "$(dirname "$0")/../x11_desktop.sh"
x11_desktop_need || exit 2
x11_desktop_work

"$make" "$work/cr" 20 3000

x11_desktop_start "$display" 1600x1000

x11_viewer_copy "$build" || exit 2
(cd "$work/app" && exec env HOME="$work/home" XDG_RUNTIME_DIR="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_HOME="$work/home/data" TMPDIR="$work/home" ./zavrix-viewer "$work/cr" >"$work/viewer.log" 2>&1) &
pids+=($!)

x11_wait_window '^Zavrix (Portable )?Viewer$' 300 || { echo "no viewer window"; cat "$work/viewer.log"; exit 1; }
# The images open (the log says when), the start-up cover goes, the first image is painted.
for _ in $(seq 600); do grep -q 'paths on screen 0 finished' "$work/viewer.log" && break; sleep 0.1; done
sleep 3
# A square in the middle of the window: on the image cell.
x11_middle_square 200
if [ -n "$shot" ] && command -v xwd >/dev/null; then
    xwd -silent -id "$window" >"$work/shot.xwd" && { command -v convert >/dev/null && convert "$work/shot.xwd" "$shot" \
        || cp "$work/shot.xwd" "$shot"; }
fi
"$watch" "$window" "$x" "$y" "$side" "$side" "$steps"
