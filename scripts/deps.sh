#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for one purpose:
#
#   deps.sh [build]   build and run Ombrix (scripts/build.sh, scripts/run.sh)
#   deps.sh package   that, and make the Debian package (scripts/package.sh)
#   deps.sh test      all of that, and what only the tests need: a PostgreSQL
#                     server, an X server with a window manager and a way to
#                     type into it as a keyboard does (xdotool), and the tools
#                     that check the package, its desktop entry and metadata,
#                     the sources' formatting and the order of their folders
#                     (python3), the text of a report's PDF, and the locales
#                     the tests speak (French, English)
#
# As root it installs with apt-get; otherwise it prints the one line to run
# with sudo and stops.
set -euo pipefail

BUILD=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  libqt6printsupport6
  libgl-dev libsqlite3-dev libpq-dev librsvg2-bin fonts-liberation
  libxcb-cursor0 libxkbcommon-x11-0
  libglpk-dev
)
# CPack reads the programs' libraries with file and dpkg-shlibdeps.
PACKAGE=(file dpkg-dev)
TEST=(
  postgresql
  xvfb openbox x11-utils xdotool
  lintian desktop-file-utils appstream
  clang-format git python3
  poppler-utils
  locales-all
)

case "${1:-build}" in
build) PACKAGES=("${BUILD[@]}") ;;
package) PACKAGES=("${BUILD[@]}" "${PACKAGE[@]}") ;;
test) PACKAGES=("${BUILD[@]}" "${PACKAGE[@]}" "${TEST[@]}") ;;
*)
  echo "usage: deps.sh [build | package | test]" >&2
  exit 2
  ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Ombrix needs these packages first. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
