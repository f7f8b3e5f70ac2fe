#!/usr/bin/env bash
# Builds Ombrix and makes its Debian package in build/ (or $OMBRIX_BUILD_DIR)
# with CPack, from what the install rules install. Prints the package file's
# path, and nothing else, on standard output (the build's messages go to
# standard error). Arguments go to the configure step, as for build.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OMBRIX_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh" package >&2
"$root/scripts/build.sh" "$@" >&2
# A package of an earlier version would be taken for this one.
rm -f "$build"/ombrix_*.deb
(cd "$build" && cpack -G DEB >&2)
deb=("$build"/ombrix_*.deb)
[ -f "${deb[0]}" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
echo "${deb[0]}"
