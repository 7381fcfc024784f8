#!/usr/bin/env bash
# Drives the real viewer under Xvfb and openbox with its program folder on a full file system, so that
# every save of the measurements fails, and says whether the failed-save box is answered only by a
# deliberate answer. For each delay of ZV_KEY_DELAYS (default "0 0.2 0.35" seconds): place a distance,
# wait for the box to be mapped (polled every 5 ms by a small X client the script builds; xdotool's
# --sync polls every half second), press Escape that long after it is mapped, and look 0.8 s after
# that whether the box is still there. The first boxes are then answered No (Escape, once seen), and
# a zoom and a window change follow, which must bring no box back (the status bar says meanwhile
# that the measurements could not be saved: see the screenshots); the last one is answered Yes (Enter on its first button), and the
# measurements must then be in the user's data folder, all of them. Then the viewer is closed.
# Screenshots and the viewer's log go to $ZV_BOX_KEYS_DIR (default: a new temporary folder).
#
# Usage: scripts/failed-save-box-keys.sh [build folder]   (run from the project's root, as root: it
#   mounts a small tmpfs for the program folder)
#   needs: apt-get install xvfb openbox xdotool imagemagick libx11-dev libxtst-dev; the sample medium
#   (scripts/sample-media.sh)
#   ZV_DISPLAY: the X display number (default 115)
# Exit status 0 when every Escape left the box up and the deliberate Yes saved every distance.
set -u
build="${1:-build/relwithdebinfo}"
[ -x "$build/zavrix-viewer" ] || { echo "box-keys: no viewer in '$build'"; exit 2; }
for c in Xvfb openbox xdotool import; do
  command -v $c >/dev/null || { echo "box-keys: $c is not installed (apt-get install xvfb openbox xdotool imagemagick)"; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "box-keys: run as root (it mounts a tmpfs)"; exit 2; }
data=$(scripts/sample-media.sh --data 2>/dev/null | tail -n 1)
ct="$data/CT_small.dcm"
[ -f "$ct" ] || { echo "box-keys: no CT_small.dcm (scripts/sample-media.sh)"; exit 2; }
out="${ZV_BOX_KEYS_DIR:-$(mktemp -d)}"; mkdir -p "$out"
delays=(${ZV_KEY_DELAYS:-0 0.2 0.35})
w=$(mktemp -d); chmod 700 "$w"; app="$w/app"; home="$w/home"; mkdir -p "$app" "$home/run"; chmod 700 "$home/run"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; sleep 0.5
  umount "$app" 2>/dev/null; rm -rf "$w" 2>/dev/null
}
trap cleanup EXIT

# The program folder: a tmpfs holding the program and its files, then filled to the last byte.
need=$(du -sk "$build/zavrix-viewer" "$build/Config" "$build/MultiLanguage" | awk '{ s += $1 } END { print s + 4096 }')
mount -t tmpfs -o size=${need}k tmpfs "$app" || { echo "box-keys: cannot mount a tmpfs"; exit 2; }
cp -a "$build/zavrix-viewer" "$build/Config" "$build/MultiLanguage" "$app/"
[ -d "$build/DcmUtils" ] && cp -a "$build/DcmUtils" "$app/" 2>/dev/null
dd if=/dev/zero of="$app/.fill" bs=4k >/dev/null 2>&1
echo "box-keys: program folder $(df -k "$app" | awk 'NR == 2 { print $4 }') KB free"

export DISPLAY=":${ZV_DISPLAY:-115}"
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!); sleep 1.5
openbox >/dev/null 2>&1 & pids+=($!); sleep 1.5
(cd "$app" && exec env HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" \
   XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=xcb ./zavrix-viewer "$ct" >"$out/viewer.log" 2>&1) & vp=$!; pids+=($vp)
for i in $(seq 1 300); do grep -q 'finished' "$out/viewer.log" 2>/dev/null && break; sleep 0.1; done
sleep 4

# The moment the box is mapped and the key after it are taken by one small X client of its own: a
# shell loop of xdotool calls takes a good part of a second between the two on a busy machine.
cat >"$w/escape_as_mapped.c" <<'C'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
static double now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec / 1e9; }
/* A viewable window named from `prefix` on, up to three levels below `w`. */
static int found(Display *d, Window w, const char *prefix, int depth) {
  XWindowAttributes a; char *name = 0;
  if (XFetchName(d, w, &name) && name) {
    int hit = strncmp(name, prefix, strlen(prefix)) == 0;
    XFree(name);
    if (hit && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return 1;
  }
  if (depth == 0) return 0;
  Window root, parent, *kids = 0; unsigned n = 0, i; int r = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
  for (i = 0; i < n && !r; i++) r = found(d, kids[i], prefix, depth - 1);
  if (kids) XFree(kids);
  return r;
}
/* escape_as_mapped PREFIX DELAY_S TIMEOUT_S: waits for the window to be mapped, presses Escape DELAY_S later,
   and prints the seconds from the map seen to the key sent. */
int main(int argc, char **argv) {
  Display *d = XOpenDisplay(0);
  if (!d || argc < 4) return 2;
  double end = now() + atof(argv[3]), delay = atof(argv[2]);
  while (!found(d, DefaultRootWindow(d), argv[1], 3)) { if (now() > end) return 1; usleep(5000); }
  double seen = now();
  usleep((useconds_t)(delay * 1e6));
  KeyCode k = XKeysymToKeycode(d, XK_Escape);
  XTestFakeKeyEvent(d, k, True, 0); XTestFakeKeyEvent(d, k, False, 0); XFlush(d);
  printf("%.3f\n", now() - seen);
  XCloseDisplay(d);
  return 0;
}
C
cc -O1 -o "$w/escape_as_mapped" "$w/escape_as_mapped.c" -lX11 -lXtst || { echo "box-keys: cannot build the X client (apt-get install libx11-dev libxtst-dev)"; exit 2; }
now() { date +%s.%N; }
box() { xdotool search --onlyvisible --name '^Warning' 2>/dev/null | head -n 1; }
viewer=$(xdotool search --onlyvisible --name 'Viewer' 2>/dev/null | head -n 1)
[ -n "$viewer" ] && xdotool windowactivate --sync "$viewer" 2>/dev/null
cx=800; cy=520
distance() {  # a distance dragged in small steps, as a hand moves; $1 shifts it down
  xdotool mousemove $cx $cy click 1; sleep 0.3; xdotool key d; sleep 0.3
  xdotool mousemove $((cx - 120)) $((cy - 100 + $1)); sleep 0.2; xdotool mousedown 1
  for s in $(seq 1 10); do xdotool mousemove $((cx - 120 + s * 18)) $((cy - 100 + $1 + s * 6)); sleep 0.03; done
  sleep 0.2; xdotool mouseup 1
}
fail=""; n=0
for d in "${delays[@]}"; do
  n=$((n + 1))
  "$w/escape_as_mapped" Warning "$d" 30 >"$w/at" & ep=$!
  distance $((n * 40))
  wait $ep || { fail="no box after distance $n"; break; }
  at=$(cat "$w/at")
  sleep 0.8   # past the box's half second without keys
  import -window root "$out/box-$n-after-escape.png" 2>/dev/null
  if [ -z "$(box)" ]; then echo "box-keys: Escape at ${at} s after the box was mapped ANSWERED it"; fail="escape at $d s"; break; fi
  echo "box-keys: Escape at ${at} s after the box was mapped: the box stays"
  sleep 0.4
  if [ "$n" -lt "${#delays[@]}" ]; then
    xdotool key Escape; sleep 0.5   # answered No, deliberately
    [ -z "$(box)" ] || { fail="a deliberate Escape left the box up"; break; }
    # A zoom and a window change measure nothing: no box comes back.
    xdotool key Escape; xdotool mousemove $cx $cy click 1 key KP_Add KP_Add; sleep 0.3
    xdotool mousedown 3 mousemove $((cx + 40)) $((cy + 20)) mousemove $((cx + 80)) $((cy + 40)) mouseup 3; sleep 4
    import -window root "$out/box-$n-after-zoom.png" 2>/dev/null
    [ -z "$(box)" ] || { echo "box-keys: a zoom or pan brought the box back"; fail="box after zoom"; break; }
  else
    xdotool key Return; sleep 2   # Yes: the user's data folder
    import -window root "$out/box-$n-answered-yes.png" 2>/dev/null
  fi
done
saved=$(find "$home" -name review_study.ini 2>/dev/null | head -n 1)
count=0; [ -n "$saved" ] && count=$(grep -o '2|[0-9]*\.[0-9]*|' "$saved" | sort -u | wc -l)
if [ -z "$fail" ]; then
  echo "box-keys: after Yes, $count distance(s) in ${saved:-no review file in the data folder}"
  [ "$count" -ge "${#delays[@]}" ] || fail="the data folder holds $count of ${#delays[@]} distances"
fi
grep -h 'could not be saved' "$out/viewer.log" | head -n 2
for id in $(xdotool search --name "Viewer|Study List" 2>/dev/null); do xdotool windowclose "$id" 2>/dev/null; done
for i in $(seq 1 40); do kill -0 "$vp" 2>/dev/null || break; sleep 0.25; done
kill -0 "$vp" 2>/dev/null && { kill "$vp"; echo "box-keys: the viewer did not end within 10 s of its close"; }
if [ -n "$fail" ]; then echo "box-keys: FAILED: $fail; screenshots and log in $out"; exit 1; fi
echo "box-keys: every Escape left the box up, the deliberate Yes saved every distance; screenshots in $out"
