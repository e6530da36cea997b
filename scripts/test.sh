#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a normal build, an
# ASan+UBSan build, and a short bounded libFuzzer run over the lexer and parser.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRUX_SANITIZE=ON -DDRUX_BENCHMARKS=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDRUX_FUZZ=ON -DDRUX_TESTS=OFF -DDRUX_BENCHMARKS=OFF
cmake --build build/fuzz -j "$jobs" --target drux_fuzz_parser
corpus=$(mktemp -d)
cp tests/fuzz/corpus/* "$corpus"/
./build/fuzz/tests/fuzz/drux_fuzz_parser -max_total_time=30 -max_len=4096 -print_final_stats=1 "$corpus"
rm -rf "$corpus"
echo "fuzzing: no crash in 30 seconds"
