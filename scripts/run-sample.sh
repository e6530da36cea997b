#!/usr/bin/env bash
# Installs what is missing, builds a release binary and formats the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRUX_TESTS=OFF -DDRUX_BENCHMARKS=OFF
cmake --build build/release --target drux
./build/release/drux format examples/CMakeLists.txt
