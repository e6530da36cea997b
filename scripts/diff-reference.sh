#!/usr/bin/env bash
# Compares the check report of `drux format --check` with the report built from the
# diff library whose line diff it reproduces: the library's alignment, grouping and
# hunk header, with the operations placed where their lines stand (see
# tests/diff_reference/src/main.rs). Builds that reference program offline from
# Debian's packaged crate sources, then checks
#   1. many generated pairs of texts (small alphabets, repeated lines, empty texts,
#      missing final line feeds, CR-only and mixed terminators), and
#   2. every file of CMake's own Modules folder that `drux format` changes: the
#      standard error of `drux format --check FILE` must be the reference's report
#      after whatever a plain `drux format FILE` writes there. It also counts the
#      files whose report the library's own writer would head differently.
#
#   bash scripts/diff-reference.sh [BUILD_DIR]   (default build/test, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/test}")
drux=$build/drux
pairs_tool=$build/tests/drux_diff_pairs
[ -x "$drux" ] && [ -x "$pairs_tool" ] || { echo "build drux and its tests in $build first" >&2; exit 1; }

# Debian's cargo and rustc, with a cargo home inside the build tree, so that nothing
# outside the repository and the system packages is used.
reference_build=$(realpath -m build/diff_reference)
mkdir -p "$reference_build/cargo-home"
cat > "$reference_build/cargo-home/config.toml" <<'TOML'
[source.crates-io]
replace-with = "debian"
[source.debian]
directory = "/usr/share/cargo/registry"
[net]
offline = true
TOML
rm -rf "$reference_build/src"
cp -r tests/diff_reference "$reference_build/src"
(cd "$reference_build/src" && CARGO_HOME="$reference_build/cargo-home" RUSTC=/usr/bin/rustc \
  /usr/bin/cargo build --quiet --release --offline --target-dir "$reference_build/target")
reference=$reference_build/target/release/drux-diff-reference

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1. Generated pairs.
"$pairs_tool" generate 20240611 40000 > "$work/pairs"
"$reference" --batch < "$work/pairs" > "$work/expected"
"$pairs_tool" compare "$work/expected" < "$work/pairs"

# 2. CMake's Modules, found through the running cmake's own root.
echo 'message("${CMAKE_ROOT}")' > "$work/root.cmake"
modules=$(cmake -P "$work/root.cmake" 2>&1)/Modules
[ -d "$modules" ] || { echo "no CMake Modules folder at $modules" >&2; exit 1; }
mapfile -d '' files < <(find "$modules" -type f \
  \( -name CMakeLists.txt -o -name '*.cmake' -o -name '*.cmake.in' \) -print0 | sort -z)
# An empty directory, so that no .druxrc or pyproject.toml changes the settings.
mkdir "$work/run"
cd "$work/run"
changed=0 differing=0 unplaced=0
for file in "${files[@]}"; do
  status=0
  "$drux" format "$file" > ../new 2> ../messages || status=$?
  [ "$status" -eq 0 ] || { echo "drux format failed on $file" >&2; exit 1; }
  cmp -s "$file" ../new && continue
  changed=$((changed + 1))
  status=0
  "$drux" format --check "$file" > ../out 2> ../check || status=$?
  "$reference" "$file" "$file" ../new > ../report
  "$reference" --raw "$file" "$file" ../new | cmp -s - ../report || unplaced=$((unplaced + 1))
  cat ../messages ../report > ../expected_check
  if [ "$status" -ne 1 ] || [ -s ../out ] || ! cmp -s ../expected_check ../check; then
    differing=$((differing + 1))
    if [ "$differing" -le 3 ]; then
      echo "=== $file: status $status" >&2
      diff ../expected_check ../check | head -20 >&2 || true
    fi
  fi
done
echo "CMake Modules: ${#files[@]} files, $changed changed by drux format, $differing check reports differ" \
  "($unplaced would get another hunk header from the library's own writer)" >&2
[ "$changed" -gt 0 ] && [ "$differing" -eq 0 ]
