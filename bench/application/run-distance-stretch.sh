#!/usr/bin/env bash
# The longest stretch of the viewer's interface thread away from its event loop while the user
# places a distance, as the real program runs it: the viewer under Xvfb (1280 x 1024) with
# openbox, CT_small open, a review file of years of records (zavrix-make-review-file, about
# 50 MB) beside it; strace follows the main thread's polls (-tt -T) while xdotool hovers, picks
# the distance tool, presses, drags in 20 steps and releases; the longest gap between the end
# of one poll and the start of the next, from the first hover to 4 s after the release, is the
# figure (with the five longest and when they came, in seconds from the first hover). Says
# whether the review file changed (the distance saved). Other programs' load lengthens every
# stretch (strace stops the thread at each of its system calls and must itself be given a
# processor): give the load with the figure.
# Usage (from the project's root, after building zavrix-viewer and zavrix-make-review-file):
#   bench/application/run-distance-stretch.sh [BUILD_DIR] [DISPLAY]
# Needs: xvfb, openbox, xdotool, strace, python3.
set -euo pipefail
build=${1:-build/relwithdebinfo}
display=${2:-:180}
for f in "$build/zavrix-viewer" "$build/zavrix-make-review-file"; do
    [ -x "$f" ] || { echo "build $f first"; exit 2; }
done
for c in Xvfb openbox xdotool strace python3; do
    command -v "$c" >/dev/null || { echo "$c is missing"; exit 2; }
done
ct=$(scripts/sample-media.sh --data)/CT_small.dcm
. "$(dirname "$0")/../x11_desktop.sh"
x11_desktop_work

x11_desktop_start "$display" 1280x1024
# xdotool types and moves through the server's XTEST devices. The first key and the first click
# from a device other than the last one make the server describe the new device to every
# client (a new keyboard map, a changed pointer), which Qt reads with some 60 round trips on the
# interface thread: a desktop's own keyboard and mouse did that once, at login. One key and one
# click on the empty desktop before the viewer starts keep that out of the figure.
xdotool key shift mousemove 5 5 click 1

# The viewer keeps its ini files and its review file beside itself: a copy, with a private home.
mkdir -p "$work/app" "$work/home"
chmod 700 "$work/home"
cp -a "$build/zavrix-viewer" "$work/app/"
for d in Config MultiLanguage DcmUtils; do [ -d "$build/$d" ] && cp -a "$build/$d" "$work/app/"; done
"$build/zavrix-make-review-file" "$work/app/review_study.ini" >/dev/null
(cd "$work/app" && exec env HOME="$work/home" XDG_RUNTIME_DIR="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_HOME="$work/home/data" TMPDIR="$work/home" ./zavrix-viewer "$ct" >"$work/viewer.log" 2>&1) &
pids+=($!)
viewer=""
for _ in $(seq 100); do
    viewer=$(pgrep -n -f "./zavrix-viewer $ct" || true)
    [ -n "$viewer" ] && break
    sleep 0.1
done
[ -n "$viewer" ] || { echo "the viewer did not start"; exit 1; }
for _ in $(seq 200); do xdotool search --onlyvisible --pid "$viewer" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 6 # the image shown and the start's reading of the records over

strace -tt -T -e trace=poll,ppoll -p "$viewer" -o "$work/polls.txt" 2>/dev/null &
tracer=$!
pids+=($tracer)
sleep 1
before=$(stat -c %Y.%s "$work/app/review_study.ini")
from=$(date +%H:%M:%S.%6N)
xdotool mousemove 560 480
sleep 0.3
xdotool key d
sleep 0.3
xdotool mousedown 1
sleep 0.05
for i in $(seq 1 20); do
    xdotool mousemove $((560 + i * 8)) $((480 + i * 3))
    sleep 0.02
done
xdotool mouseup 1
sleep 4
to=$(date +%H:%M:%S.%6N)
kill "$tracer" 2>/dev/null || true
sleep 0.3
[ "$(stat -c %Y.%s "$work/app/review_study.ini")" != "$before" ] && echo "distance saved" || echo "distance NOT saved"
python3 - "$work/polls.txt" "$from" "$to" <<'PY'
import re, sys

def seconds(t):
    h, m, s = t.split(':')
    return int(h) * 3600 + int(m) * 60 + float(s)

start, end = seconds(sys.argv[2]), seconds(sys.argv[3])
polls = []
for line in open(sys.argv[1]):
    m = re.match(r'(\d+:\d+:\d+\.\d+) p?poll\(.*<(\d+\.\d+)>', line)
    if m:
        polls.append((seconds(m.group(1)), float(m.group(2))))
gaps = sorted(((b - (a + took), a + took - start) for (a, took), (b, _) in zip(polls, polls[1:])
               if a >= start and b <= end), reverse=True)
if not gaps:
    sys.exit("no polls seen")
print(f"longest_ms={gaps[0][0] * 1000:.2f} polls={len(polls)} longest5="
      + " ".join(f"{g * 1000:.1f}@{t:.2f}s" for g, t in gaps[:5]))
PY
