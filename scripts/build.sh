#!/usr/bin/env bash
# Configures and builds Ombrix into build/ (or $OMBRIX_BUILD_DIR). Arguments
# go to the configure step (-DOMBRIX_SANITIZE=ON, say); it runs every time, so
# a changed option or a new file is always taken, and costs little otherwise.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OMBRIX_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh" build
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# The generator is chosen once, with the build folder.
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  configure+=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${configure[@]}" "$@"
cmake --build "$build" -j"$(nproc)"
