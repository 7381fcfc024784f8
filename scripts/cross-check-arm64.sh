#!/usr/bin/env bash
# Cross-builds the viewer, the test programs and the tools for 64-bit ARM (aarch64) and runs the
# tests there under user-mode emulation, to see that another processor gives the same answers (the
# benchmarks, which measure this machine, are left out). Run by hand; CI never runs it. Long: the
# build compiles everything once more, and the tests run some ten to fifty times slower under the
# emulator than on the host.
#
# Usage: scripts/cross-check-arm64.sh [--build-only] [more ctest arguments, e.g. -R HipHeart]
# Environment: ZAVRIX_ARM64_DIR (default build/arm64) holds everything it makes;
#              ZAVRIX_ARM64_JOBS (default 2) tests at a time, each a whole emulated process;
#              ZAVRIX_ARM64_BUILD_JOBS (default: the processors) compiles at a time.
#
# What it does:
# - installs what the host needs (scripts/install-deps.sh: Qt, whose moc and rcc generate code
#   for the cross build too, CMake, DCMTK's tools the tests call), Debian's cross compiler
#   (g++-aarch64-linux-gnu) and emulator (qemu-user);
# - fetches Debian's arm64 packages of the libraries the program and its tests link, with their
#   dependencies, through an apt state of its own (sources list, package lists, cache and an
#   empty package status under $ZAVRIX_ARM64_DIR/apt): nothing is installed into the system and
#   dpkg learns of no foreign architecture;
# - unpacks them with `dpkg -x` into $ZAVRIX_ARM64_DIR/root, the compiler's sysroot and the
#   emulator's root (qemu-aarch64 -L);
# - builds with cmake/aarch64-linux-gnu.cmake into $ZAVRIX_ARM64_DIR/build, warnings as errors;
# - counts the fused multiply-adds in the arm64 viewer (the program is built with contraction
#   off: there must be none);
# - runs the tests with ctest under the emulator, nice'd, a few at a time, and says how many
#   passed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${ZAVRIX_ARM64_DIR:-$here/build/arm64}"
jobs="${ZAVRIX_ARM64_JOBS:-2}"
build_jobs="${ZAVRIX_ARM64_BUILD_JOBS:-$(nproc)}"
build_only=0
if [ "${1:-}" = "--build-only" ]; then build_only=1; shift; fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
apt_dir="$dir/apt"
root="$dir/root"
build="$dir/build"

# Tests that cannot run under user-mode emulation, by CTest name pattern. Each starts another
# arm64 program the way the system would, and the system runs one only through a binfmt_misc entry
# for the emulator, which this script does not add. A restart test's child, which the tests' shared
# helper starts through the emulator, does not start either: inside the emulated process the
# toolkit's start of a program fails, so the restart tests are skipped too.
skipped=(
  # Death tests: GoogleTest starts the test binary again for each.
  'test_platform\.ExitDeadline\.'
  'test_platform\.KeptPictureDeathTest\.'
  'test_platform_dicom\.DicomDictionary\.PreloadGivesDcmtksOwnDictionary'
  'test_application\.CrashDumpWriter\.(FatalErrorOnAWorker|ReportNeverWrites)'
  'test_application\.SingleInstanceGuard\.LockOfAnOwnerThatDiedIsTakenOver'
  # The test binary again, started by the test's own code.
  'test_anno_basic\.AnnoNotesReviewFile\.WhatOneProcessSaves'
  'test_anno_core\.AnnoReviewFile\.WhatOneProcessSaves'
  'test_anno_spine\.[A-Za-z]+AcrossARestart\.'
  'test_anno_limb\.[A-Za-z]+AcrossARestart\.'
  'test_anno_general\.[A-Za-z]+Restart\.'
  'test_application\.[A-Za-z]+AcrossARestart\.'
  'test_app\.ReviewFile\.(FreshProcess|KilledSave|TwoProcesses|SavesOfFourProcesses)'
  'test_app\.ConfigManager\.ProgramFolderTheUserCannotWrite'
  'test_application\.Review(AtTheEnd|Failures|SavesOffTheInterface)\.'
  # The viewer program.
  'test_application\.(ProgramEnd|WaylandStart|WindowManagerPaint)\.'
  # The test binary under xvfb-run, which starts it directly.
  'test_platform\.CursorPosition\.OnAnXServer'
  # Death tests added since, each a test binary started again.
  'test_platform_dicom\.SequenceNesting\.DeepFilesAreRefusedOnEveryReadPathAndTheProgramGoesOn'
  'test_dicom\.DeepFileDialogs\.TagDialogAndReportViewerRefuseItWithTheFileAndTheReason'
  'test_frames_viewer\.OpenWithProgress\.AFileThatCannotBeReadIsNamedWithItsReason'
  # A host program started from inside the emulated process (the toolkit's start of a program
  # fails there, "fork failure"): touch, DCMTK's dsr2html and dcmmkdir, the magnifier program.
  'test_app\.Utilities\.RunsProgramsWithoutAShell'
  'test_dicom\.StructuredReport\.(RealConverter|CharacterSetKept|StudyTimeShows|FailuresLeaveNoPage|DialogShowsEachReport)'
  'test_frames_viewer\.MediaWalk\.(NoPathLeadsOutOfTheMedium|ADicomDirCutPartWayGivesTheWholeFolder)'
  'test_frames_viewer\.MainFrameViewer\.MagnifierCommandStartsAndEndsTheProgramBesideTheViewer'
)

# --- the host's tools -------------------------------------------------------------------------
"$here/scripts/install-deps.sh" g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user

# --- Debian's arm64 packages, through an apt state of this script's own ---------------------
. /etc/os-release
codename="${VERSION_CODENAME:?the host names no Debian release in /etc/os-release}"
mirror="${ZAVRIX_ARM64_MIRROR:-http://deb.debian.org/debian}"
security="${ZAVRIX_ARM64_SECURITY_MIRROR:-http://deb.debian.org/debian-security}"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/etc/preferences.d" "$apt_dir/state/lists/partial" \
  "$apt_dir/cache/archives/partial"
# Nothing counts as installed: apt fetches every dependency.
: > "$apt_dir/state/status"
cat > "$apt_dir/etc/sources.list" <<EOF
deb [arch=arm64 signed-by=$keyring] $mirror $codename main
deb [arch=arm64 signed-by=$keyring] $mirror $codename-updates main
deb [arch=arm64 signed-by=$keyring] $security $codename-security main
EOF
apt=(
  -o Dir::Etc::SourceList="$apt_dir/etc/sources.list"
  -o Dir::Etc::SourceParts="$apt_dir/etc/sources.list.d"
  -o Dir::Etc::Preferences="$apt_dir/etc/preferences"
  -o Dir::Etc::PreferencesParts="$apt_dir/etc/preferences.d"
  -o Dir::State="$apt_dir/state"
  -o Dir::State::status="$apt_dir/state/status"
  -o Dir::Cache="$apt_dir/cache"
  -o APT::Architecture=arm64
  -o APT::Architectures::=arm64
  -o APT::Install-Recommends=0
)
# The arm64 side of what scripts/install-deps.sh installs for the build, the C library's
# development files and the font the tests measure text with.
arm64_packages=(
  libc6-dev qt6-base-dev qt6-svg-dev libgl-dev libfontconfig-dev libdcmtk-dev libopenjp2-7-dev
  libxxhash-dev libgtest-dev libgmock-dev libbenchmark-dev libxcb1-dev libxtst-dev libxdamage-dev
  fonts-dejavu-core
)
echo "cross-check: fetching Debian's arm64 packages into $apt_dir" >&2
apt-get "${apt[@]}" -q update >&2
apt-get "${apt[@]}" -q -y install --download-only "${arm64_packages[@]}" >&2

# --- unpacked into the sysroot, again only when the set of packages changed ------------------
debs="$(cd "$apt_dir/cache/archives" && ls -1 ./*.deb | sort)"
if [ ! -f "$root/.packages" ] || [ "$(cat "$root/.packages")" != "$debs" ]; then
  echo "cross-check: unpacking $(echo "$debs" | wc -l) packages into $root" >&2
  fresh="$root.new"
  rm -rf "$fresh"
  mkdir -p "$fresh"
  for deb in "$apt_dir"/cache/archives/*.deb; do
    dpkg -x "$deb" "$fresh"
  done
  # The packages still put files both under / and /usr; a Debian system has one merged tree
  # (/lib -> usr/lib), which the libraries' linker scripts and the emulator's search expect.
  for d in bin sbin lib; do
    if [ -d "$fresh/$d" ] && [ ! -L "$fresh/$d" ]; then
      mkdir -p "$fresh/usr/$d"
      cp -a "$fresh/$d/." "$fresh/usr/$d/"
      rm -rf "${fresh:?}/$d"
      ln -s "usr/$d" "$fresh/$d"
    fi
  done
  # A link to an absolute path would lead the linker and the emulator out of the folder, to the
  # host's own files: each is made relative, within the folder.
  find "$fresh" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
    target="$(readlink "$link")"
    ln -sfn "$(realpath -ms --relative-to="$(dirname "$link")" "$fresh$target")" "$link"
  done
  # The packages' CMake files name a few libraries by absolute path (DCMTK its compression
  # libraries): the linker would take the host's. They are made the folder's.
  grep -rlZ --include='*.cmake' -E '[";]/usr/lib/aarch64-linux-gnu/lib' "$fresh/usr/lib/aarch64-linux-gnu/cmake" |
    xargs -0 -r sed -i -E "s#([\";])/usr/lib/aarch64-linux-gnu/lib#\\1$root/usr/lib/aarch64-linux-gnu/lib#g"
  echo "$debs" > "$fresh/.packages"
  rm -rf "$root"
  mv "$fresh" "$root"
fi

# The font configuration's hinting is chosen when fontconfig-config is installed (its maintainer
# script links one of the hinting files, "slight" by default), which unpacking does not run:
# without it text is hinted fully, its widths come out whole pixels, and every label measured
# by the tests would stand elsewhere than on an installed system. The default is linked here.
hinting="$root/etc/fonts/conf.d/10-hinting-slight.conf"
if [ -d "$root/etc/fonts/conf.d" ] && ! ls "$root"/etc/fonts/conf.d/10-hinting-*.conf >/dev/null 2>&1; then
  ln -s ../../../usr/share/fontconfig/conf.avail/10-hinting-slight.conf "$hinting"
fi

# --- the cross build ----------------------------------------------------------------------------
# Qt finds its plugins by the path it was built with, which the emulator's root does not stand in
# for when Qt looks for the folder: the offscreen platform would not be found, neither by the
# test programs' listing of their tests (part of the build) nor by the tests.
export QT_PLUGIN_PATH="$root/usr/lib/aarch64-linux-gnu/qt6/plugins"
data="$("$here/scripts/sample-media.sh" --data)"
if [ ! -f "$build/build.ninja" ]; then
  echo "cross-check: configuring $build" >&2
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake" -DZAVRIX_ARM64_ROOT="$root" \
    -DZAVRIX_PYDICOM_DIR="$data" -DZAVRIX_WERROR=ON -DZAVRIX_BUILD_BENCH=OFF >&2
fi
echo "cross-check: building everything for aarch64" >&2
nice cmake --build "$build" --parallel "$build_jobs" >&2

viewer="$build/src/zavrix-viewer"
# Scalar (fmadd, fmsub, fnmadd, fnmsub) and vector (fmla, fmls) fused multiply-adds.
fused="$(aarch64-linux-gnu-objdump -d --no-show-raw-insn "$viewer" | grep -cE '\s(fn?m(add|sub)|fml[as])\s' || true)"
echo "cross-check: fused multiply-adds in the arm64 viewer: $fused"
if [ "$build_only" = 1 ]; then
  [ "$fused" = 0 ]
  exit
fi

# --- the tests under the emulator ---------------------------------------------------------------
exclude="$(IFS='|'; echo "${skipped[*]}")"
mkdir -p "$dir/tmp"
echo "cross-check: running the tests under qemu-aarch64, $jobs at a time; skipped: ${skipped[*]}" >&2
status=0
(cd "$build" && TMPDIR="$dir/tmp" QT_QPA_PLATFORM=offscreen nice ctest --parallel "$jobs" --timeout 1800 \
  --output-on-failure -E "$exclude" "$@") 2>&1 | tee "$dir/ctest.log" || status=$?
echo "cross-check: fused multiply-adds in the arm64 viewer: $fused"
grep -E 'tests passed|tests failed' "$dir/ctest.log" | tail -1
[ "$fused" = 0 ] || status=1
exit "$status"
