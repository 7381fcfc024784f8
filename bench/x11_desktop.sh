# Sourced by the benchmarks that drive the real viewer under X: a private work folder removed at
# the end, and a desktop of its own (Xvfb with openbox) whose processes end with the script.
#   x11_desktop_need            fails, naming the packages, when Xvfb, openbox or xdotool is missing
#   x11_desktop_work            sets $work (mode 700) and the cleanup on exit
#   x11_desktop_start DISPLAY WIDTHxHEIGHT
#                               starts Xvfb and openbox there and exports DISPLAY
#   x11_wait_window NAME TRIES  sets $window to the first shown window whose name matches NAME,
#                               trying every 0.1 s; fails when none came
#   x11_middle_square SIDE      sets WIDTH and HEIGHT of $window, and x and y of a square of
#                               SIDE in its middle (the part the wheel benchmarks watch)
#   x11_viewer_copy BUILD       copies BUILD's viewer with its ini folders to $work/app (it keeps
#                               its ini files beside itself), makes the private home $work/home,
#                               and has radiographs open 1 x 1, as a user picks them
# Processes the caller starts and adds to the array pids end with them, last first.

x11_desktop_need() {
    for c in Xvfb openbox xdotool; do
        command -v "$c" >/dev/null || { echo "$c is missing (apt-get install xvfb openbox xdotool)"; return 2; }
    done
}

x11_desktop_work() {
    work=$(mktemp -d)
    chmod 700 "$work"
    pids=()
    trap x11_desktop_cleanup EXIT
}

x11_desktop_cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    sleep 0.5
    rm -rf "$work"
}

x11_desktop_start() { # display geometry
    Xvfb "$1" -screen 0 "$2x24" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=$1
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
}

x11_wait_window() { # name tries
    window=
    for _ in $(seq "$2"); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    return 1
}

x11_middle_square() { # side
    eval "$(xdotool getwindowgeometry --shell "$window")"
    side=$1
    x=$((WIDTH / 2 - side / 2))
    y=$((HEIGHT / 2 - side / 2))
    echo "window $window ${WIDTH}x${HEIGHT}; watched $side x $side at $x,$y"
}

x11_viewer_copy() { # build
    mkdir -p "$work/app" "$work/home"
    chmod 700 "$work/home"
    cp -a "$1/zavrix-viewer" "$work/app/"
    for d in Config MultiLanguage DcmUtils; do [ -d "$1/$d" ] && cp -a "$1/$d" "$work/app/"; done
    # The shipped default fits the grid to the study (20 images on two pages of 4 x 4).
    local layouts=$work/app/Config/default_layout.ini
    [ -f "$layouts" ] || { echo "no $layouts"; return 2; }
    awk '/^\[/ {section = $0} section == "[CR]" && /^(Row|Col)=/ {sub(/=.*/, "=1")} {print}' "$layouts" >"$layouts.new"
    mv "$layouts.new" "$layouts"
}
