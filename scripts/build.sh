#!/usr/bin/env bash
# Configures and builds into $NYKTER_BUILD_DIR (default build/): everything, or only the
# targets named as arguments (scripts/build.sh nykter). NYKTER_SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer (and without the benchmarks).
# A build folder configured for the first time uses Ninja when it is installed (or the
# generator named in CMAKE_GENERATOR); one configured before keeps the generator it has.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${NYKTER_BUILD_DIR:-$root/build}
sanitize=${NYKTER_SANITIZE:-0}

args=(-S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "$sanitize" = 1 ]; then
  args+=(-DNYKTER_SANITIZE=ON -DNYKTER_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
if [ ! -f "$build_dir/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
  args+=(-G Ninja)
fi
cmake "${args[@]}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
