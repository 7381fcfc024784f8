#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test. Exits non-zero on any failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
data=$("$here/scripts/sample-media.sh" --data)
dir=$("$here/scripts/build.sh" "${ZAVRIX_BUILD_TYPE:-RelWithDebInfo}" -DZAVRIX_PYDICOM_DIR="$data" "$@")
cd "$dir"
echo "test: running the tests in $dir" >&2
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
