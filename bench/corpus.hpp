#pragma once
// The benchmark corpus: every file under /usr/share/cmake-*/Modules, read once.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace drux::bench {

inline const std::vector<std::string>& module_texts() {
  static const std::vector<std::string> texts = [] {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& share : fs::directory_iterator("/usr/share", error)) {
      if (share.path().filename().string().rfind("cmake-", 0) != 0) continue;
      for (const auto& entry : fs::recursive_directory_iterator(share.path() / "Modules", error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out.push_back(text.str());
      }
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
