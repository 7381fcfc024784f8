# Sourced by the benchmarks that drive the real viewer under X: a private work folder removed at
# the end, and a desktop of its own (Xvfb with openbox) whose processes end with the script.
#   x11_desktop_work            sets $work (mode 700) and the cleanup on exit
#   x11_desktop_start DISPLAY WIDTHxHEIGHT
#                               starts Xvfb and openbox there and exports DISPLAY
# Processes the caller starts and adds to the array pids end with them, last first.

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
