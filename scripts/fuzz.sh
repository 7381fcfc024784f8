#!/usr/bin/env bash
# Builds one libFuzzer target (clang, AddressSanitizer, UBSan) and runs it for a while.
# Usage: scripts/fuzz.sh TARGET SECONDS [more libFuzzer options]
#   TARGET: fuzz_dicom_load | fuzz_viewer_load | fuzz_dicomdir | fuzz_ini | fuzz_config_overlay |
#           fuzz_records | fuzz_review_start | fuzz_annotations | fuzz_annotation_copies
# The corpus grows in build/fuzz/corpus/TARGET (seeded on the first run from pydicom's test
# files or the shipped configuration); inputs that crash, leak or hang land in
# build/fuzz/findings/TARGET. Run by hand; CI never runs it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?target: fuzz_dicom_load, fuzz_viewer_load, fuzz_dicomdir, fuzz_ini, fuzz_config_overlay, fuzz_records, fuzz_review_start, fuzz_annotations or fuzz_annotation_copies}"
seconds="${2:?seconds to run}"
shift 2
dir="$here/build/fuzz"

CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZAVRIX_FUZZ=ON -DZAVRIX_BUILD_TESTS=OFF -DZAVRIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j3 --target "$target"

corpus="$dir/corpus/$target"
findings="$dir/findings/$target"
mkdir -p "$corpus" "$findings"
if [ -z "$(ls -A "$corpus")" ]; then
  case "$target" in
    fuzz_dicom_load | fuzz_viewer_load)
      data="$("$here/scripts/sample-media.sh" --data)"
      # Every sample below 256 KB, DICOMDIRs included: small seeds mutate faster.
      find "$data" -type f -size -256k -print0 | while IFS= read -r -d '' f; do
        cp "$f" "$corpus/$(echo "$f" | md5sum | cut -c1-16)"
      done ;;
    fuzz_dicomdir)
      # Every DICOMDIR of the sample set, and each written again in the other encodings the
      # scanner reads and with items of undefined length (its offsets then point beside the
      # records: broken chains are worth walking too).
      data="$("$here/scripts/sample-media.sh" --data)"
      find "$data" -type f -iname DICOMDIR -print0 | while IFS= read -r -d '' f; do
        name="$(echo "$f" | md5sum | cut -c1-16)"
        cp "$f" "$corpus/$name"
        for variant in +ti +tb -e; do
          dcmconv -q "$variant" "$f" "$corpus/$name$variant" || true
        done
      done ;;
    fuzz_ini | fuzz_config_overlay)
      cp "$here"/config/*.ini "$corpus/" ;;
    fuzz_records)
      grep -h '=' "$here/config/review_study.ini" > "$corpus/review_study.ini" || true
      cp "$here/config/review_study.ini" "$corpus/review_file"
      printf '0|0|1|0|1.000000|0|0|0|0|999999.000000|*|-1|*|0.000000|' > "$corpus/image_state"
      printf '1|1|0|1|-1|1|0|0|' > "$corpus/study_state"
      printf '[7]\nStudyStatus=1|1|0|1|-1|1|0|0|\n13=13@%%#$3@%%#$7@%%#$0|0|1|0|1.0|0|0|0|0|2.5|1,2,3|-1|4,5|0.1|@%%#$S|1|@%%#$Text|1|a;b%%0Ac;@%%#$\n' \
        > "$corpus/review_records"
      # A greatest study key of -2: a study the text lacks is never -1.
      printf '[-2]\nStudyStatus=x\n1=1@%%#$0@%%#$-2@%%#$@%%#$@%%#$@%%#$@%%#$\n' > "$corpus/key_minus_two" ;;
    fuzz_review_start)
      # A control byte, the program folder's file, the data folder's (records with their bases), an
      # earlier version's bases and links, apart by NUL bytes.
      printf '\001[9]\nStudyStatus=1|0|2\n1=1@%%#$-1@%%#$9@%%#$@%%#$@%%#$@%%#$1|97.000001|U|a|;1|98.000001|U|b|;1|119.000001|U|w|;@%%#$\n\0[9]\nStudyStatus=1|0|2\n1=1@%%#$-1@%%#$9@%%#$@%%#$@%%#$@%%#$1|97.000001|U|a|;1|100.000001|U|d|;@%%#$\n;base StudyStatus=1|0|2\n;base 1=1@%%#$-1@%%#$9@%%#$@%%#$@%%#$@%%#$1|97.000001|U|a|;1|98.000001|U|b|;@%%#$\n\0[9]\nStudyStatus=1|0|2\n1=1@%%#$-1@%%#$9@%%#$@%%#$@%%#$@%%#$1|97.000001|U|a|;@%%#$\n\0d a\nl a/b ../c\nl c b\nf d\nl e /d\n' > "$corpus/two_users"
      printf '\000[7]\nStudyStatus=s\n\0[7]\nStudyStatus=t\n\0\0l x y\nl y x\n' > "$corpus/loop" ;;
    fuzz_annotations | fuzz_annotation_copies)
      # The records table of every registered type, written by the target itself, and the
      # shipped templates' records.
      ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen ZAVRIX_FUZZ_WRITE_SEEDS="$corpus" "$dir/fuzz/$target"
      grep -h '=' "$here/config/annotation_template.ini" | cut -d= -f2- | split -l 1 - "$corpus/template-" ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
  esac
fi

# Allocations beyond the largest frame the decoder sizes (4 GiB) are findings. DCMTK's parser
# reserves an element's declared length before it finds the file too short (untouched
# memory, freed at once), so the limit sits just above that.
#
# Leaks are looked for on a replay, not while fuzzing. Qt's font caches grow with the labels the
# annotation target draws; the fast unwinder cuts their allocation stacks to two frames (Qt's
# libraries keep no frame pointers), so fuzz/lsan.supp cannot tell them from a leak of ours, and
# every job ended with a report. Unwinding fully at each allocation makes the target some twenty
# times slower, so the fuzzing runs without leak detection, and the corpus it grew (with any
# finding) is replayed once at the end with full stacks, where the suppressions match and only
# real leaks are reported.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/fuzz/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
status=0
"$dir/fuzz/$target" "$corpus" -max_total_time="$seconds" -artifact_prefix="$findings/" \
  -timeout=20 -rss_limit_mb=3072 -malloc_limit_mb=4200 -print_final_stats=1 -detect_leaks=0 "$@" || status=$?

echo "Replaying the corpus with full stacks to look for leaks" >&2
ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=64:allocator_may_return_null=1" \
  "$dir/fuzz/$target" "$corpus" -runs=0 -artifact_prefix="$findings/" -timeout=60 -rss_limit_mb=3072 \
  -malloc_limit_mb=4200 -detect_leaks=1 || status=$?
exit "$status"
