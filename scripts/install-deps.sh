#!/usr/bin/env bash
# Installs the system packages that building and testing drux needs, when missing.
set -euo pipefail
# libclang-rt-dev follows the default clang, whose fuzzer and sanitizer runtimes it holds.
# cargo and librust-similar-dev build the reference of the check report's line diff
# (scripts/diff-reference.sh) offline from the packaged crate sources.
# clang-format and clang-tidy keep the sources' layout and run the static checks.
# strace injects faults at chosen system calls, and e2fsprogs makes the ext2 image
# without fallocate, for the file-safety tests.
packages=(cmake ninja-build g++ clang libclang-rt-dev clang-format clang-tidy re2c git strace e2fsprogs
  libtomlplusplus-dev libcli11-dev libicu-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  cargo librust-similar-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
