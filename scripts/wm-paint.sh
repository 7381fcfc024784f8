#!/usr/bin/env bash
# Starts the built viewer on CT_small under two X11 window managers on a virtual screen and says
# whether its windows are painted: icewm (a panel, so the maximised viewer gets the work area) with
# the viewer active, and openbox with another program's window (xlogo) active over it. Screenshots
# go to wm-paint-icewm.png and wm-paint-openbox.png in $ZV_WM_PAINT_DIR (default: the temporary
# folder): look at them. A black screen (mean grey about 0.02) is a fault; the viewer painted is
# about 0.12.
#
# The screen is read twice: as one image of the root window (ImageMagick's import), and by xwd,
# which reads a screen whose windows have colormaps of their own region by region and takes the
# windows sharing a colormap from the lowest of them, which an X server reads back black where it
# lies covered. Qt makes a colormap of its own for its windows; the viewer gives its windows the
# screen's, and both readings must show it painted (the lower grey of the two is printed).
#
# Usage: scripts/wm-paint.sh [build folder]   (run from the project's root)
#   needs: apt-get install xvfb openbox icewm x11-apps imagemagick
#   ZV_DISPLAY_FROM: the first X display number tried (default 150)
set -u
build="${1:-$(ls -d build/*/ 2>/dev/null | head -n 1)}"
build="${build%/}"
[ -x "$build/zavrix-viewer" ] || { echo "wm-paint: no viewer in '$build'"; exit 2; }
for c in Xvfb openbox icewm xlogo xwd import convert; do
  command -v $c >/dev/null || { echo "wm-paint: $c is not installed (apt-get install xvfb openbox icewm x11-apps imagemagick)"; exit 2; }
done
ct=$(find "$HOME/.cache/zavrix" -name CT_small.dcm 2>/dev/null | head -n 1)
[ -n "$ct" ] || { echo "wm-paint: no CT_small.dcm under ~/.cache/zavrix (run ./run.sh once)"; exit 2; }
out="${ZV_WM_PAINT_DIR:-${TMPDIR:-/tmp}}"
w=$(mktemp -d); chmod 700 "$w"; pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; sleep 1; rm -rf "$w" 2>/dev/null' EXIT
cp -a "$build/zavrix-viewer" "$w/"; for d in Config MultiLanguage DcmUtils; do [ -d "$build/$d" ] && cp -a "$build/$d" "$w/"; done

under() {  # $1 window manager, $2 "other" to activate another program's window over the viewer; sets GREY
  local n=${ZV_DISPLAY_FROM:-150}; while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n+1)); done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!); sleep 1.5
  export DISPLAY=":$n"
  "$1" >/dev/null 2>&1 & pids+=($!); sleep 2
  local a="$w/$1"; mkdir -p "$a/run"; chmod 700 "$a/run"; cp -a "$w/zavrix-viewer" "$a/"
  for d in Config MultiLanguage DcmUtils; do [ -d "$w/$d" ] && cp -a "$w/$d" "$a/"; done
  (cd "$a" && exec env HOME="$a" XDG_RUNTIME_DIR="$a/run" QT_QPA_PLATFORM=xcb ./zavrix-viewer "$ct" >"$a/out.log" 2>&1) & pids+=($!)
  local i; for i in $(seq 1 300); do grep -q 'finished' "$a/out.log" 2>/dev/null && break; sleep 0.1; done
  sleep 4
  if [ "$2" = other ]; then xlogo -geometry 200x200+40+40 >/dev/null 2>&1 & pids+=($!); sleep 3; fi
  import -window root "$out/wm-paint-$1.png"
  xwd -root -silent | convert xwd:- "$out/wm-paint-$1-xwd.png"
  local g1 g2
  g1=$(convert "$out/wm-paint-$1.png" -crop 1600x900+0+0 -colorspace Gray -format '%[fx:mean]' info:)
  g2=$(convert "$out/wm-paint-$1-xwd.png" -crop 1600x900+0+0 -colorspace Gray -format '%[fx:mean]' info:)
  GREY=$(awk -v a="$g1" -v b="$g2" 'BEGIN { print (a < b ? a : b) }')
}
under icewm active; ice=$GREY
under openbox other; ob=$GREY
if awk -v a="$ice" -v b="$ob" 'BEGIN { exit !(a > 0.06 && b > 0.06) }'; then
  echo "wm-paint: painted under icewm (grey $ice) and under openbox with another window active (grey $ob); see $out/wm-paint-*.png"
else
  echo "wm-paint: BLACK: icewm grey $ice, openbox with another window active grey $ob (painted is about 0.12); see $out/wm-paint-*.png"
  exit 1
fi
