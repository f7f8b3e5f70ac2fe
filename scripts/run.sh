#!/usr/bin/env bash
# Builds Ombrix and starts it on the embedded default database. On first use it
# creates that database with a small sample inventory and the alias Household.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OMBRIX_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
cli="$build/tools/ombrix-cli/ombrix-cli"
# The tool looks the alias up as the program does (the user's configuration,
# then the system's).
"$cli" init --sample --if-missing
if [ -x "$build/chooser/ombrix" ]; then
  exec "$build/chooser/ombrix" "$@"
fi
echo "Demo search for 1.23 (Canada, not deductible):"
"$cli" search 1.23
