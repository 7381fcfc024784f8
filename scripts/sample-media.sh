#!/usr/bin/env bash
# Unpacks the DICOM test set of Debian's python3-pydicom into a cache folder
# (no install: apt-get download + dpkg -x) and prints the path of its DICOMDIR medium.
# With --data it prints the test_files folder instead.
set -euo pipefail

cache="${ZAVRIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zavrix}/pydicom"
data="$cache/root/usr/lib/python3/dist-packages/pydicom/data/test_files"

if [ ! -f "$data/dicomdirtests/DICOMDIR" ]; then
  echo "sample-media: fetching python3-pydicom's test files into $cache" >&2
  mkdir -p "$cache"
  tmp=$(mktemp -d "$cache/dl.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  if ! (cd "$tmp" && apt-get download python3-pydicom >/dev/null 2>&1); then
    # The package lists may be stale on a fresh machine.
    if [ "$(id -u)" -eq 0 ]; then apt-get update -q >/dev/null; else sudo apt-get update -q >/dev/null; fi
    (cd "$tmp" && apt-get download python3-pydicom >/dev/null)
  fi
  rm -rf "$cache/root"
  dpkg -x "$tmp"/python3-pydicom_*.deb "$cache/root"
fi

if [ "${1:-}" = "--data" ]; then
  echo "$data"
else
  echo "$data/dicomdirtests/DICOMDIR"
fi
