#!/usr/bin/env bash
# Installs what is missing, builds Release and opens the viewer on the path given
# (a DICOMDIR or a folder) or, with none, on the pydicom sample medium.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
dir=$("$here/scripts/build.sh" Release | tail -n 1)
target="${1:-$("$here/scripts/sample-media.sh")}"
exec "$dir/zavrix-viewer" "$target"
