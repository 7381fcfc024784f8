#!/usr/bin/env bash
# Configures and builds into build/<type>; shared by run.sh and test.sh.
# Usage: scripts/build.sh Release|Debug [extra cmake arguments]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${1:-Release}"; shift || true
dir="$here/build/${type,,}"
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
echo "$dir"
