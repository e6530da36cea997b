#!/usr/bin/env bash
# Times `drux format --check` against plain `drux format` on large generated files
# that formatting changes: 10,000, 100,000 and 300,000 lines with every line
# changed, 3,000 lines with 30 % of them changed, and 20,000 lines with 35 % changed
# (about 7,000 lines here and there, past what the diff's step bound allows, so the
# bound is spent in full). Prints the best wall time of three runs and the peak
# memory of each command, and the ratio of the two times.
#
#   bash bench/check_large.sh [path/to/drux]     (default: build/release/drux)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/release/drux}")
[ -x "$binary" ] || { echo "no drux binary at $binary (build it: bash scripts/run-sample.sh)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

# An empty directory, so that no .druxrc or pyproject.toml changes the settings.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Every line is a command that formatting changes (spacing inside the parentheses)
# or, for the given percentage of lines, one that it keeps.
make_file() {  # lines, percent changed, file
  awk -v lines="$1" -v percent="$2" 'BEGIN {
    srand(7)
    for (i = 0; i < lines; i++) {
      if (rand() * 100 < percent) printf "set(  VAR_%d    value_%d )\n", i, i
      else printf "set(VAR_%d value_%d)\n", i, i
    }
  }' > "$3"
}

# Runs drux with the given arguments, its output dropped, three times; prints the
# best wall time in seconds and the peak memory in kilobytes.
measure() {
  local best=0 status start end kilobytes
  for _ in 1 2 3; do
    status=0
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o time.txt "$binary" "$@" > /dev/null 2>&1 || status=$?
    end=$(date +%s%N)
    # --check ends with status 1 when the file would change.
    [ "$status" -le 1 ] || { echo "drux $* failed with status $status" >&2; exit 1; }
    if [ "$best" -eq 0 ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
    # The last line: a failing status adds a line before it.
    kilobytes=$(tail -n 1 time.txt)
  done
  awk -v ns="$best" -v kb="$kilobytes" 'BEGIN { printf "%.3f %d\n", ns / 1e9, kb }'
}

printf '%-28s %10s %10s %10s %12s %12s\n' case format_s check_s ratio format_kb check_kb
for size in "10000 100" "100000 100" "300000 100" "3000 30" "20000 35"; do
  read -r lines percent <<< "$size"
  file=lines_${lines}_${percent}.cmake
  make_file "$lines" "$percent" "$file"
  read -r format_s format_kb < <(measure format "$file")
  read -r check_s check_kb < <(measure format --check "$file")
  awk -v name="$lines lines, $percent % changed" -v fs="$format_s" -v cs="$check_s" -v fk="$format_kb" -v ck="$check_kb" \
    'BEGIN { printf "%-28s %10.3f %10.3f %10.1f %12d %12d\n", name, fs, cs, (fs > 0 ? cs / fs : 0), fk, ck }'
done
