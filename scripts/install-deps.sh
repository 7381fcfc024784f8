#!/usr/bin/env bash
# Installs the Debian packages the build, the viewer and the tests need, and those named on the
# command line (scripts/cross-check-arm64.sh names its cross compiler and emulator).
# Idempotent: only what is missing is installed, so a prepared machine pays nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libfontconfig-dev
  libdcmtk-dev dcmtk
  libopenjp2-7-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  qt6-wayland weston
  xvfb openbox icewm x11-apps
  libxcb1-dev
  # The wheel-to-screen watcher (XTest and XDamage) and the X desktop scripts of the benchmarks.
  libxtst-dev libxdamage-dev xdotool
  "$@"
)

# One query for the whole list: a dpkg-query per package cost a second on every run. A name dpkg
# has never heard of is only left out of the answer (and makes the exit status 1), so it counts
# as missing like one removed.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
fi

# apt's own progress goes to stderr with everything else these scripts say.
echo "install-deps: installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -q >&2
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
