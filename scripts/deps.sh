#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Ombrix.
# As root it installs with apt-get; otherwise it prints the one line to run
# with sudo and stops.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins
  libgl-dev libsqlite3-dev libpq-dev fonts-liberation sqlite3
  postgresql
  xvfb openbox x11-utils libxcb-cursor0 libxkbcommon-x11-0
)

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
