#!/usr/bin/env bash
# Configures and builds into build/<type>; shared by run.sh and test.sh.
# Usage: scripts/build.sh <type> [--target TARGET] [extra cmake arguments]
# The configure and build output (ninja's [n/N] progress, every compiler message) goes to stderr;
# the build folder is the only line on stdout, so a caller can take it with $(...).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${1:-RelWithDebInfo}"; shift || true
target=()
if [ "${1:-}" = "--target" ]; then target=(--target "$2"); shift 2; fi
dir="$here/build/${type,,}"

if [ ! -f "$dir/build.ninja" ]; then
  echo "build: configuring $type in $dir" >&2
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >&2
elif [ $# -gt 0 ]; then
  # Options may have changed; CMake re-runs only what differs and says little when nothing does.
  cmake -S "$here" -B "$dir" "$@" >/dev/null
fi
echo "build: building ${target[1]:-everything} ($type)" >&2
if ! cmake --build "$dir" --parallel "$(nproc)" "${target[@]}" >&2; then
  echo "build: failed; the compiler's messages are above" >&2
  exit 1
fi
echo "$dir"
