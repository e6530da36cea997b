#!/usr/bin/env bash
# Checks that drux's own C++ sources keep their layout (.clang-format) and pass the
# static checks (.clang-tidy). The static checks need the compile commands of a
# configured build, given as the first argument (default: build/test).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
jobs=$(nproc)

git ls-files -z 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp' 'bench/*.cpp' 'bench/*.hpp' |
  xargs -0 clang-format --dry-run -Werror
echo "layout: clean"

# clang-tidy counts the warnings of the headers it was told to leave alone ("N
# warnings generated."); only the findings are shown. A finding fails the run.
git ls-files -z 'src/*.cpp' | xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>&1 |
  { grep -Ev '^[0-9]+ warnings? generated\.$' || true; }
echo "static checks: clean"
