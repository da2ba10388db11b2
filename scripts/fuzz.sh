#!/usr/bin/env bash
# Builds the whole project with clang into $NYKTER_FUZZ_DIR (default build-fuzz/), with
# libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer and warnings as
# errors; makes the fuzzers' seed corpora from the project's own files and runs each
# fuzzer for $NYKTER_FUZZ_SECONDS seconds (default 60). Arguments name the fuzzers to run
# (predicate, defaults, interface, store); none runs all four. An input that breaks one is
# kept in $NYKTER_FUZZ_DIR/found/NAME/ and the script stops with the fuzzer's report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" fuzz
build_dir=${NYKTER_FUZZ_DIR:-$root/build-fuzz}
seconds=${NYKTER_FUZZ_SECONDS:-60}
fuzzers=("$@")
((${#fuzzers[@]})) || fuzzers=(predicate defaults interface store)

args=(-S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNYKTER_FUZZ=ON
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
if [ ! -f "$build_dir/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
  args+=(-G Ninja)
fi
cmake "${args[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
corpus=$build_dir/corpus
rm -rf "$corpus"
"$build_dir/fuzz/fuzz_seeds" "$corpus"
for name in "${fuzzers[@]}"; do
  found=$build_dir/found/$name
  mkdir -p "$found"
  log=$build_dir/found/$name.log
  if ! "$build_dir/fuzz/${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$found/" "$corpus/$name" >"$log" 2>&1; then
    tail -80 "$log"
    echo "fuzz: $name found an input that breaks it; it is kept in $found/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz: $name: ${runs:-?} inputs in ${seconds} s, none broke it"
done
