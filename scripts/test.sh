#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a normal build with a
# comparison of the check report against the diff library's reference, the layout
# and static checks of the sources, short
# bounded libFuzzer runs over the parser, the formatter, the configuration reading
# and the scan, and an ASan+UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# Every build treats a compiler warning as an error.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure
# The check report against the report of the diff library whose output it reproduces.
bash scripts/diff-reference.sh build/test
bash scripts/check-style.sh build/test

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDRUX_FUZZ=ON -DDRUX_TESTS=OFF -DDRUX_BENCHMARKS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build/fuzz -j "$jobs" --target drux_fuzz_parser drux_fuzz_format drux_fuzz_config drux_fuzz_scan
corpus=$(mktemp -d)
found=$(mktemp -d)
scan_seeds=$(mktemp -d)
trap 'rm -rf "$corpus" "$found" "$scan_seeds"' EXIT
cp tests/fuzz/corpus/* "$corpus"/
for case in tests/format/*/; do cp "$case/input.cmake" "$corpus/$(basename "$case").cmake"; done
# Each run's output goes to a log under build/fuzz/; a run prints one line, and the
# tail of its log only when it fails. A crash leaves its input under build/fuzz/, not
# in the source tree.
fuzz() {
  local name=$1
  shift
  local log=build/fuzz/$name.log
  if ./build/fuzz/tests/fuzz/"$name" -artifact_prefix=build/fuzz/ -print_final_stats=1 "$@" > "$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name: ${runs:-?} runs, no crash"
  else
    echo "$name failed; the end of $log:" >&2
    tail -n 60 "$log" >&2
    return 1
  fi
}
fuzz drux_fuzz_parser -max_total_time=30 -max_len=4096 "$corpus"
fuzz drux_fuzz_format -max_total_time=20 -max_len=4096 -timeout=10 "$corpus"
# New inputs go to the first folder; the seed folders in the source tree are only read.
mkdir "$found/config" "$found/scan"
fuzz drux_fuzz_config -max_total_time=15 -max_len=4096 -timeout=10 "$found/config" tests/fuzz/config_corpus
# The scan also starts from the inputs of its end-to-end cases, named after their
# case, but for the file whose nested loops spend the analyzer's work bound in full:
# that alone takes about a second a run here, every other seed a few hundredths.
find tests/e2e/scan/*/in -type f ! -path tests/e2e/scan/work_bound/in/loops.cmake -print0 |
  while IFS= read -r -d '' file; do
    name=${file#tests/e2e/scan/}
    cp "$file" "$scan_seeds/${name//\//_}"
  done
fuzz drux_fuzz_scan -max_total_time=20 -max_len=4096 -timeout=10 "$found/scan" tests/fuzz/corpus "$scan_seeds"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRUX_SANITIZE=ON -DDRUX_BENCHMARKS=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure
echo "All tests passed: the normal build, the check-report reference, the style checks, fuzzing and the ASan+UBSan build."
