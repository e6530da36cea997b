#pragma once
/// Discovery of the CMake files that git tracks, through `git ls-files -z` run as
/// a child process in the current directory. This is the only place where drux
/// starts another process.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace drux {

/// What a child process left behind once it ended.
struct ProcessOutput {
  /// The child exited with status 0 (not by a signal, not with another status).
  bool success = false;
  std::string out;
  std::string err;
};

/// Runs the program `argv[0]`, found through PATH, with the arguments `argv`, the
/// current directory and environment, and standard input reading nothing. Both
/// output streams are collected together until the child ends, so a child that
/// writes much to both cannot block. Returns the errno when the child cannot be
/// started or waited for.
Result<ProcessOutput, int> run_captured(const std::vector<std::string>& argv);

/// The entries of a NUL-separated `git ls-files -z` listing that name CMake files:
/// a last path component "CMakeLists.txt", or a name ending in ".cmake" or
/// ".cmake.in" (case-sensitive). Empty entries are dropped; the order is kept.
std::vector<std::string> select_cmake_files(std::string_view listing);

/// Why the discovery failed, as the text shown after "--discover=git: ".
struct DiscoveryError {
  std::string message;
};

/// What a discovery found: the CMake files to scan, in git's order, and the CMake
/// names passed over because they are not UTF-8 (the bytes as git listed them).
struct DiscoveredFiles {
  std::vector<std::string> paths;
  std::vector<std::string> not_utf8;
};

/// The CMake files tracked by git under the current directory. The names are
/// chosen on their bytes, so a name that is not UTF-8 elsewhere in the repository
/// does not matter; a chosen name that is not UTF-8 is passed over and reported.
/// An entry that stands as a directory (a submodule) is no file and is left out;
/// an entry missing from the working tree stays, so that reading it fails visibly.
Result<DiscoveredFiles, DiscoveryError> discover_git_cmake_files();

}  // namespace drux
