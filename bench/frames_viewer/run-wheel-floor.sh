#!/usr/bin/env bash
# The floor of run-wheel-to-screen.sh: the same desktop (Xvfb 1600 x 1000 with openbox) and the
# same watcher, over a window of Qt's widgets that does nothing at a notch but show another
# picture made beforehand, over the area of the viewer's image cell. What the viewer's step on
# the screen takes beyond this is the viewer's own work.
# Usage (from the project's root, after building zavrix-wheel-floor and zavrix-wheel-to-screen):
#   bench/frames_viewer/run-wheel-floor.sh [BUILD_DIR] [DISPLAY] [STEPS]
set -euo pipefail
build=${1:-build/relwithdebinfo}
display=${2:-:181}
steps=${3:-19}
floor=$build/bench/frames_viewer/zavrix-wheel-floor
watch=$build/bench/frames_viewer/zavrix-wheel-to-screen
for f in "$floor" "$watch"; do
    [ -x "$f" ] || { echo "build $f first"; exit 2; }
done
. "$(dirname "$0")/../x11_desktop.sh"
x11_desktop_need || exit 2
x11_desktop_work
x11_desktop_start "$display" 1600x1000
(cd "$work" && exec env HOME="$work" XDG_RUNTIME_DIR="$work" "$OLDPWD/$floor" >"$work/floor.log" 2>&1) &
pids+=($!)
x11_wait_window '^Wheel floor$' 100 || { echo "no floor window"; cat "$work/floor.log"; exit 1; }
sleep 2
x11_middle_square 200
"$watch" "$window" "$x" "$y" "$side" "$side" "$steps"
