/*
 * Reads, once per process, every regular file with a matching name under the Modules folder of
 * each /usr/share directory whose name starts with "cmake-", sorts the paths and keeps the texts;
 * total_bytes sums their sizes for the byte rates.
 */
#pragma once
// The benchmark corpus: the CMake files under /usr/share/cmake-*/Modules (CMakeLists.txt,
// *.cmake and *.cmake.in, as bench/format_corpus.sh picks them), read once, in path order.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace drux::bench {

/// True for the file names that the corpus takes.
inline bool is_cmake_file(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  auto ends_with = [&](std::string_view suffix) {
    // The size guard keeps compare from starting before the name; "x.cmake.in" passes through
    // ".cmake.in", not ".cmake".
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return name == "CMakeLists.txt" || ends_with(".cmake") || ends_with(".cmake.in");
}

inline const std::vector<std::string>& module_texts() {
  // A function-local static is built on the first call only, and every later call returns the same
  // vector.
  static const std::vector<std::string> texts = [] {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    // With an error code, a missing directory ends the walk instead of throwing, so the corpus can
    // come out empty.
    std::error_code error;
    for (const auto& share : fs::directory_iterator("/usr/share", error)) {
      // rfind from position 0 tests for the prefix only.
      if (share.path().filename().string().rfind("cmake-", 0) != 0) continue;
      for (const auto& entry : fs::recursive_directory_iterator(share.path() / "Modules", error)) {
        if (entry.is_regular_file() && is_cmake_file(entry.path())) paths.push_back(entry.path());
      }
    }
    // Sorting makes the order independent of how the directories enumerate.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const fs::path& path : paths) {
      // Binary mode keeps carriage returns as they are.
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      out.push_back(text.str());
    }
    return out;
  }();
  return texts;
}

inline std::int64_t total_bytes(const std::vector<std::string>& texts) {
  std::int64_t bytes = 0;
  for (const auto& text : texts) bytes += static_cast<std::int64_t>(text.size());
  return bytes;
}

}  // namespace drux::bench
