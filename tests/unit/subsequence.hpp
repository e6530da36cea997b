#pragma once
// Shared by the formatter tests that compare token sequences.

#include <string>
#include <string_view>
#include <vector>

namespace drux::testing {

/// `part` is `whole` with some `skippable` entries left out (and nothing else).
inline bool is_subsequence_except(const std::vector<std::string>& part, const std::vector<std::string>& whole,
                                  std::string_view skippable) {
  std::size_t i = 0;
  for (const std::string& token : whole) {
    if (i < part.size() && part[i] == token) {
      ++i;
    } else if (token != skippable) {
      return false;
    }
  }
  return i == part.size();
}

}  // namespace drux::testing
