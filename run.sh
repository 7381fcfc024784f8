#!/usr/bin/env bash
# Installs what is missing, builds the viewer (not the tests, benchmarks or tools) and opens it on the
# path given (a DICOMDIR or a folder) or, with none, on the pydicom sample medium.
# It shares its build folder with test.sh, so whichever runs second builds only what the first did not.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
dir=$("$here/scripts/build.sh" "${ZAVRIX_BUILD_TYPE:-RelWithDebInfo}" --target zavrix-viewer)
target="${1:-$("$here/scripts/sample-media.sh")}"
# The C library puts its large blocks (an image's pixels) on huge pages where the system gives
# them on request: they are filled with far fewer page faults. A setting of it already made stays.
case ":${GLIBC_TUNABLES:-}:" in
  *:glibc.malloc.hugetlb=*) ;;
  *) export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" ;;
esac
exec "$dir/zavrix-viewer" "$target"
