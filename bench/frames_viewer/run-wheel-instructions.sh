#!/usr/bin/env bash
# The instructions of each wheel notch in the viewer on the X server, as run-wheel-to-screen.sh
# turns it (20 radiographs of 3000 x 3000, one on the screen, the thumbnail strip below), counted
# by callgrind: a figure that a busy machine or its page-fault cost does not move. The viewer
# runs under valgrind; before each notch its counters are zeroed, after it and a wait of WAIT
# seconds they are dumped. A last "idle" line counts a wait with no notch: what the viewer does
# of itself in that time is part of every line.
# Usage (from the project's root, after building zavrix-viewer and zavrix-make-radiographs):
#   bench/frames_viewer/run-wheel-instructions.sh [BUILD_DIR] [DISPLAY] [STEPS] [WAIT] [KEEP]
# KEEP, when given, is a folder that receives the dumps (out.N, for callgrind_annotate).
# Output: "down|up N instructions", N the notch of the pass (1 first), then "idle instructions".
# Needs: valgrind, xvfb, openbox, xdotool.
set -euo pipefail
build=${1:-build/relwithdebinfo}
display=${2:-:181}
steps=${3:-19}
wait=${4:-3}
keep=${5:-}
viewer=$build/zavrix-viewer
make=$build/bench/frames_viewer/zavrix-make-radiographs
for f in "$viewer" "$make"; do
    [ -x "$f" ] || { echo "build $f first"; exit 2; }
done
for c in valgrind callgrind_control; do
    command -v "$c" >/dev/null || { echo "$c is missing (apt-get install valgrind)"; exit 2; }
done
. "$(dirname "$0")/../x11_desktop.sh"
x11_desktop_need || exit 2
x11_desktop_work

"$make" "$work/cr" 20 3000

x11_desktop_start "$display" 1600x1000

x11_viewer_copy "$build" || exit 2
mkdir -p "$work/cg"
(cd "$work/app" && exec env HOME="$work/home" XDG_RUNTIME_DIR="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_HOME="$work/home/data" TMPDIR="$work/home" valgrind --tool=callgrind --vgdb=yes \
    --vgdb-prefix="$work/vgdb" --callgrind-out-file="$work/cg/out" ./zavrix-viewer "$work/cr" >"$work/viewer.log" 2>&1) &
pids+=($!)

x11_wait_window '^Zavrix (Portable )?Viewer$' 6000 || { echo "no viewer window"; cat "$work/viewer.log"; exit 1; }
for _ in $(seq 6000); do grep -q 'paths on screen 0 finished' "$work/viewer.log" && break; sleep 0.1; done
sleep $((wait * 3))
control() { callgrind_control --vgdb-prefix="$work/vgdb" "$@"; }
vpid=$(control 2>/dev/null | sed -n 's/^PID \([0-9]*\):.*/\1/p' | head -n 1)
[ -n "$vpid" ] || { echo "no callgrind run"; exit 1; }
x11_middle_square 200
xdotool mousemove --window "$window" $((x + side / 2)) $((y + side / 2))
sleep "$wait"

# One dump per notch; its description names the notch.
measure() { # tag button
    control -z "$vpid" >/dev/null 2>&1
    [ -n "$2" ] && xdotool click "$2"
    sleep "$wait"
    control --dump="$1" "$vpid" >/dev/null 2>&1
}
for i in $(seq "$steps"); do measure "down $i" 5; done
for i in $(seq "$steps"); do measure "up $i" 4; done
measure idle ""

for n in $(ls "$work/cg" | sed -n 's/^out\.\([0-9]*\)$/\1/p' | sort -n); do
    f=$work/cg/out.$n
    tag=$(sed -n 's/^desc: Trigger: dump //p' "$f" | head -n 1)
    [ -n "$tag" ] || continue
    total=$(sed -n 's/^\(summary\|totals\): \([0-9]*\).*/\2/p' "$f" | head -n 1)
    echo "$tag $total"
done
[ -z "$keep" ] || { mkdir -p "$keep" && cp "$work"/cg/out.* "$keep/"; }
