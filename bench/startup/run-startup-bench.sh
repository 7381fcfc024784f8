#!/usr/bin/env bash
# Start to first image: the viewer, opening one image and ending once the image is painted,
# against a bare Qt window that ends on its first paint, as whole processes, in turns (viewer,
# bare, viewer, bare ...), with the ratio of each pair. Then the same for the start-up floor
# (startup_floor.cpp: the viewer's windows and DICOM libraries with nothing else), the ratio below
# which the viewer cannot go while its start-up shows what it shows; and the viewer against the
# floor directly, pair by pair. Last, launch to the image in the user's sight: the first paint
# lies under the start-up cover, which goes only once its animation has ended its phase (five times
# as fast once stopped) and a second more; the floor keeps the same cover the same way
# (ZAVRIX_EXIT_AFTER_IMAGE_SHOWN). Usage (from the project's root, after a build):
#   bench/startup/run-startup-bench.sh [BUILD_DIR] [RUNS]
# The display is the caller's (DISPLAY or QT_QPA_PLATFORM); the images are made here with
# DCMTK's dump2dcm: a 512 x 512 signed CT and a 3000 x 3000 16-bit radiograph.
# Each row of times also has the medians of the page faults (minor ones: pages the process touched
# first), and with valgrind on the PATH each image then also has the instructions of both to the
# first image (callgrind's count over all threads, and the interface thread's alone;
# INSTRUCTION_RUNS runs each, default 1): the figures that do not depend on the machine's
# page-fault cost or on its load.
# PAIR_TIMER names a pairing timer taking "-n RUNS --vs 'B' -- A ..." (each command as a whole
# process, A and B in turn, medians and per-pair ratios A/B): its rows are printed as they come.
# Without it the pairs are timed here with /usr/bin/time, printing per image the medians and the
# median ratio.
set -euo pipefail
build=${1:-build/relwithdebinfo}
runs=${2:-9}
viewer=$build/zavrix-viewer
bare=$build/bench/startup/zavrix-bare-window
floor=$build/bench/startup/zavrix-startup-floor
[ -x "$viewer" ] && [ -x "$bare" ] && [ -x "$floor" ] || { echo "build $viewer, $bare and $floor first"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 16-bit image of size x size: a diagonal ramp of 12 bits.
make_image() { # name size modality signed
    local name=$1 size=$2 modality=$3 signed=$4
    python3 - "$work/$name.raw" "$size" <<'PY'
import sys, array
path, n = sys.argv[1], int(sys.argv[2])
row = array.array('H', range(n))
with open(path, 'wb') as f:
    for y in range(n):
        f.write(array.array('H', [((x + y) * 4) & 0x0FFF for x in range(n)]).tobytes())
PY
    cat > "$work/$name.dump" <<DUMP
(0008,0016) UI $([ "$modality" = CT ] && echo 1.2.840.10008.5.1.4.1.1.2 || echo 1.2.840.10008.5.1.4.1.1.1)
(0008,0018) UI 1.2.826.0.1.3680043.10.999.42.7.$size
(0008,0060) CS $modality
(0010,0010) PN STARTUP^BENCH
(0010,0020) LO SB$size
(0020,000d) UI 1.2.826.0.1.3680043.10.999.42.7
(0020,000e) UI 1.2.826.0.1.3680043.10.999.42.7.$size.1
(0028,0002) US 1
(0028,0004) CS MONOCHROME2
(0028,0010) US $size
(0028,0011) US $size
(0028,0100) US 16
(0028,0101) US $([ "$signed" = 1 ] && echo 16 || echo 12)
(0028,0102) US $([ "$signed" = 1 ] && echo 15 || echo 11)
(0028,0103) US $signed
$([ "$modality" = CT ] && printf '(0028,1052) DS -1024\n(0028,1053) DS 1\n')
(7fe0,0010) OW =$work/$name.raw
DUMP
    dump2dcm -q --write-xfer-little "$work/$name.dump" "$work/$name.dcm"
}
make_image ct512 512 CT 1
make_image cr3000 3000 CR 0

# One run: wall seconds, peak resident kilobytes and minor page faults.
one() { # output-file command...
    local out=$1; shift
    /usr/bin/time -f "%e %M %R" -o "$out" "$@" >/dev/null 2>&1 || true
    cat "$out"
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# Instructions of one run under callgrind: all threads of the process started (a child forked
# by a library reports its own count, which repeats its parent's up to the fork: not added), and
# its first thread alone, the interface thread. Printed as "ALL INTERFACE".
instructions() { # command...
    local log=$work/callgrind.log pid all ui
    rm -f "$work"/cg.*
    # The viewer's command starts with env, which executes it in the same process.
    valgrind --tool=callgrind --trace-children=yes --separate-threads=yes --callgrind-out-file="$work/cg.%p" "$@" \
        >/dev/null 2>"$log" || true
    pid=$(sed -n 's/^==\([0-9]*\)== Command:.*/\1/p' "$log" | head -n 1)
    all=$(sed -n "s/^==$pid== Collected : \([0-9]*\).*/\1/p" "$log" | tail -n 1)
    ui=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$work/cg.$pid-01" 2>/dev/null | head -n 1)
    rm -f "$work"/cg.*
    echo "${all:-0} ${ui:-0}"
}
millions() { awk -v a="$1" 'BEGIN {printf "%.1f", a / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", (b > 0) ? a / b : 0}'; }
instruction_pairs() { # image
    local image=$1 v f vu fu
    : >"$work/iv"; : >"$work/if"; : >"$work/ivu"; : >"$work/ifu"
    for ((i = 0; i < ${INSTRUCTION_RUNS:-1}; i++)); do
        read -r v vu < <(instructions "${run_viewer[@]}")
        read -r f fu < <(instructions "$floor" "$work/$image.dcm")
        echo "$v" >>"$work/iv"; echo "$f" >>"$work/if"; echo "$vu" >>"$work/ivu"; echo "$fu" >>"$work/ifu"
    done
    v=$(median <"$work/iv"); f=$(median <"$work/if"); vu=$(median <"$work/ivu"); fu=$(median <"$work/ifu")
    printf '%-7s instructions to first image: viewer %s M  floor %s M  viewer / floor %s\n' "$image" \
        "$(millions "$v")" "$(millions "$f")" "$(ratio "$v" "$f")"
    # The interface thread's share moves with the scheduling: the row bands of the first image's
    # window and scaling go to whichever thread takes them first.
    printf '%-7s   interface thread alone:   viewer %s M  floor %s M  viewer / floor %s\n' "$image" \
        "$(millions "$vu")" "$(millions "$fu")" "$(ratio "$vu" "$fu")"
}

for image in ct512 cr3000; do
    home=$work/home-$image
    mkdir -p "$home"
    chmod 700 "$home"
    private=(HOME="$home" XDG_RUNTIME_DIR="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
             TMPDIR="$home")
    run_viewer=(env "${private[@]}" ZAVRIX_EXIT_AFTER_FIRST_IMAGE=1 "$viewer" "$work/$image.dcm")
    shown_viewer=(env "${private[@]}" ZAVRIX_EXIT_AFTER_IMAGE_SHOWN=1 "$viewer" "$work/$image.dcm")
    shown_floor=(env ZAVRIX_EXIT_AFTER_IMAGE_SHOWN=1 "$floor" "$work/$image.dcm")
    if [ -n "${PAIR_TIMER:-}" ]; then
        # The bare window's path is one word for the timer's split of the second command.
        echo "== $image: A = viewer to first image, B = bare window to first paint"
        $PAIR_TIMER -n "$runs" --timeout 600 --vs "$bare" -- "${run_viewer[@]}" || true
        echo "== $image: A = start-up floor to first image, B = bare window to first paint"
        $PAIR_TIMER -n "$runs" --timeout 600 --vs "$bare" -- "$floor" "$work/$image.dcm" || true
        echo "== $image: A = viewer to first image, B = start-up floor to first image"
        $PAIR_TIMER -n "$runs" --timeout 600 --vs "$floor $work/$image.dcm" -- "${run_viewer[@]}" || true
        echo "== $image: A = viewer to the image in sight, B = start-up floor to the image in sight"
        $PAIR_TIMER -n "$runs" --timeout 900 --vs "${shown_floor[*]}" -- "${shown_viewer[@]}" || true
        command -v valgrind >/dev/null && instruction_pairs "$image"
        continue
    fi
    # A warm-up of each, not counted.
    one "$work/t" "${run_viewer[@]}" >/dev/null
    one "$work/t" "$bare" >/dev/null
    one "$work/t" "$floor" "$work/$image.dcm" >/dev/null
    : >"$work/v"; : >"$work/b"; : >"$work/r"; : >"$work/m"; : >"$work/f"; : >"$work/fr"; : >"$work/vf"
    : >"$work/vp"; : >"$work/fp"
    : >"$work/sv"; : >"$work/sf"; : >"$work/sr"
    for ((i = 0; i < runs; i++)); do
        read -r vt vm vp < <(one "$work/t" "${run_viewer[@]}")
        read -r bt _ _ < <(one "$work/t" "$bare")
        read -r ft _ fp < <(one "$work/t" "$floor" "$work/$image.dcm")
        echo "$vt" >>"$work/v"; echo "$bt" >>"$work/b"; echo "$vm" >>"$work/m"; echo "$ft" >>"$work/f"
        echo "$vp" >>"$work/vp"; echo "$fp" >>"$work/fp"
        awk -v a="$vt" -v b="$bt" 'BEGIN {print (b > 0) ? a / b : 0}' >>"$work/r"
        awk -v a="$ft" -v b="$bt" 'BEGIN {print (b > 0) ? a / b : 0}' >>"$work/fr"
        awk -v a="$vt" -v b="$ft" 'BEGIN {print (b > 0) ? a / b : 0}' >>"$work/vf"
        read -r st _ < <(one "$work/t" "${shown_viewer[@]}")
        read -r sft _ < <(one "$work/t" "${shown_floor[@]}")
        echo "$st" >>"$work/sv"; echo "$sft" >>"$work/sf"
        awk -v a="$st" -v b="$sft" 'BEGIN {print (b > 0) ? a / b : 0}' >>"$work/sr"
    done
    printf '%-7s viewer %ss  bare window %ss  ratio %s (median of %d pairs; viewer peak %s KB)\n' "$image" \
        "$(median <"$work/v")" "$(median <"$work/b")" "$(median <"$work/r")" "$runs" "$(median <"$work/m")"
    printf '%-7s start-up floor %ss  ratio %s  viewer / floor %s\n' "$image" "$(median <"$work/f")" \
        "$(median <"$work/fr")" "$(median <"$work/vf")"
    printf '%-7s image in sight: viewer %ss  floor %ss  viewer / floor %s\n' "$image" "$(median <"$work/sv")" \
        "$(median <"$work/sf")" "$(median <"$work/sr")"
    printf '%-7s page faults to first image: viewer %s  floor %s\n' "$image" "$(median <"$work/vp")" \
        "$(median <"$work/fp")"
    command -v valgrind >/dev/null && instruction_pairs "$image"
done
