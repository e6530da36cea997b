#!/usr/bin/env bash
# Times `drux format -i` over many files that formatting changes, on the disk that
# holds the build folder, against `drux format` of the same files to standard
# output. For scale it also times one flush of that many written files (`sync -f`
# after copying the formatted files, the copy not timed), and the renames alone:
# the formatted files moved over the old ones by `mv`, then one flush, which is the
# least any replacement by renames costs (the file system frees the old files).
# Every run gets a fresh copy of the unformatted files, flushed before the clock
# starts. Prints the best wall time of five runs of each, and the ratios to
# formatting to standard output.
#
#   bash bench/in_place_many.sh [path/to/drux] [files]   (default: build/release/drux, 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/release/drux}")
count=${2:-1000}
[ -x "$binary" ] || { echo "no drux binary at $binary (build it: bash scripts/run-sample.sh)" >&2; exit 1; }

# On the real disk, not a tmpfs: the flushes are what is measured. An empty
# directory, so that no .druxrc or pyproject.toml changes the settings.
mkdir -p build
work=$(mktemp -d "$PWD/build/in-place-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# $count files of about 60 lines in directories of 50, every one changed by
# formatting (spacing, indentation, the case of keywords left alone).
mkdir source
awk -v count="$count" 'BEGIN {
  for (f = 0; f < count; f++) {
    dir = sprintf("source/d%03d", int(f / 50))
    if (f % 50 == 0) system("mkdir -p " dir)
    file = sprintf("%s/f%04d.cmake", dir, f)
    for (i = 0; i < 12; i++) {
      printf "if(OPTION_%d_%d)\n", f, i > file
      printf "set(  VAR_%d    value_%d   other_%d )\n", i, i, f > file
      printf "list(APPEND  SOURCES_%d a.c   b.c)\n", i > file
      printf "endif()\n\n" > file
    }
    close(file)
  }
}'
(cd source && find . -name '*.cmake' | sort) > files.txt
mapfile -t files < files.txt
sync -f .

now() { date +%s%N; }

# Prints the best wall time in nanoseconds of five runs of: fresh copy, flush,
# then the timed command (the arguments), run in the copy.
best_of_five() {
  local best=0 start end
  for _ in 1 2 3 4 5; do
    rm -rf run && cp -r source run && sync -f .
    start=$(now)
    (cd run && "$@") > /dev/null
    end=$(now)
    if [ "$best" -eq 0 ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
  done
  echo "$best"
}

stdout_ns=$(best_of_five "$binary" format "${files[@]}")
in_place_ns=$(best_of_five "$binary" format -i "${files[@]}")
# The written files themselves, checked once: formatted, nothing left over.
(cd run && "$binary" format --check "${files[@]}") || { echo "drux format -i left files unformatted" >&2; exit 1; }
[ -z "$(find run -name '.drux-*')" ] || { echo "drux format -i left temporary files" >&2; exit 1; }
# One flush of as many new files: the formatted ones copied, then flushed at once.
flush_ns=0
for _ in 1 2 3 4 5; do
  rm -rf flushed && cp -r run flushed
  start=$(now)
  sync -f .
  end=$(now)
  if [ "$flush_ns" -eq 0 ] || [ $((end - start)) -lt "$flush_ns" ]; then flush_ns=$((end - start)); fi
done

# The least that replacing the files by renames costs, without drux: the formatted
# files, copied and flushed beforehand, renamed over the old ones by one mv a
# directory, then one flush. The old files' space is freed as they go.
floor_ns=0
for _ in 1 2 3 4 5; do
  rm -rf staged fresh && cp -r run staged && cp -r source fresh && sync -f .
  start=$(now)
  for dir in staged/*/; do
    name=$(basename "$dir")
    mv -f "$dir"* "fresh/$name/"
  done
  sync -f .
  end=$(now)
  if [ "$floor_ns" -eq 0 ] || [ $((end - start)) -lt "$floor_ns" ]; then floor_ns=$((end - start)); fi
done

awk -v n="$count" -v o="$stdout_ns" -v i="$in_place_ns" -v f="$flush_ns" -v r="$floor_ns" 'BEGIN {
  printf "%d changed files\n", n
  printf "format to stdout   %8.3f s\n", o / 1e9
  printf "format -i          %8.3f s\n", i / 1e9
  printf "one flush          %8.3f s  (sync -f after copying the formatted files)\n", f / 1e9
  printf "renames alone      %8.3f s  (mv of flushed formatted files over the old ones, sync -f)\n", r / 1e9
  printf "-i / stdout                      %6.2f\n", i / o
  printf "(-i - one flush) / stdout        %6.2f\n", (i - f) / o
  printf "(-i - renames alone) / stdout    %6.2f\n", (i - r) / o
}'
