#!/usr/bin/env bash
# Formats every CMake file of the installed CMake modules with drux, once with one
# process per file and once with one process for all files, and prints the number
# of files, their bytes, the wall time and the throughput of each run.
#
#   bash bench/format_corpus.sh [path/to/drux]     (default: build/release/drux)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/release/drux}")
[ -x "$binary" ] || { echo "no drux binary at $binary (build it: bash scripts/run-sample.sh)" >&2; exit 1; }

mapfile -d '' files < <(find /usr/share/cmake-*/Modules -type f \
  \( -name CMakeLists.txt -o -name '*.cmake' -o -name '*.cmake.in' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "no CMake files under /usr/share/cmake-*/Modules" >&2; exit 1; }
bytes=$(cat "${files[@]}" | wc -c)

# An empty directory, so that no .druxrc or pyproject.toml changes the settings.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

now() { date +%s%N; }
report() {  # name, start and end in nanoseconds
  awk -v name="$1" -v files="${#files[@]}" -v bytes="$bytes" -v ns="$(($3 - $2))" 'BEGIN {
    s = ns / 1e9
    printf "%-22s files %5d  bytes %9d  wall %8.3f s  %8.2f MB/s\n", name, files, bytes, s, bytes / 1e6 / s
  }'
}

# Warnings about incomplete schemas are expected; a failed run is not.
failed=0
start=$(now)
for file in "${files[@]}"; do
  "$binary" format "$file" >/dev/null 2>&1 || failed=$((failed + 1))
done
end=$(now)
report "one process per file" "$start" "$end"
[ "$failed" -eq 0 ] || { echo "$failed runs failed" >&2; exit 1; }

start=$(now)
"$binary" format "${files[@]}" >/dev/null 2>&1 || { echo "the run over all files failed" >&2; exit 1; }
end=$(now)
report "one process, all files" "$start" "$end"
