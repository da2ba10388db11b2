#!/usr/bin/env bash
# Installs what is missing, builds the app (the program alone, none of the tests), and
# starts it in its desktop window. Arguments go to the program (nykter --help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build_dir=${NYKTER_BUILD_DIR:-$root/build}
echo "Building the app in $build_dir: the first build takes a few minutes, later ones only what changed."
"$root/scripts/build.sh" nykter
if [ ! -x "$build_dir/nykter" ]; then
  echo "nykter: the build left no program at $build_dir/nykter." >&2
  exit 1
fi
exec "$build_dir/nykter" "$@"
