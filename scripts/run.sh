#!/usr/bin/env bash
# Builds Ombrix and starts it on the embedded default database. On first use it
# creates that database with a small sample inventory and the alias Household.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OMBRIX_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
cli="$build/tools/ombrix-cli/ombrix-cli"
config="${XDG_CONFIG_HOME:-$HOME/.config}/ombrix/aliases.ini"
if ! grep -qi '^\[Household\]' "$config" 2>/dev/null; then
  "$cli" init --sample
fi
if [ -x "$build/chooser/ombrix" ]; then
  exec "$build/chooser/ombrix" "$@"
fi
echo "Demo search for 1.23 (Canada, not deductible):"
"$cli" search 1.23
