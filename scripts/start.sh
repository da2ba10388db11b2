#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app in its desktop window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build_dir=${NYKTER_BUILD_DIR:-$root/build}
if [ ! -x "$build_dir/nykter" ]; then
  echo "nykter: the build left no program at $build_dir/nykter." >&2
  exit 1
fi
exec "$build_dir/nykter" "$@"
