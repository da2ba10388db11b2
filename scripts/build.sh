#!/usr/bin/env bash
# Configures and builds into $NYKTER_BUILD_DIR (default build/). NYKTER_SANITIZE=1 builds
# with AddressSanitizer and UndefinedBehaviorSanitizer (and without the benchmarks).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${NYKTER_BUILD_DIR:-$root/build}
sanitize=${NYKTER_SANITIZE:-0}

args=(-S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "$sanitize" = 1 ]; then
  args+=(-DNYKTER_SANITIZE=ON -DNYKTER_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
cmake "${args[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
