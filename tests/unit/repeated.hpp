#pragma once
// Shared by the tests that build long or deeply nested TOML texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace drux::testing {

/// `part` written `count` times in a row.
inline std::string repeated(std::string_view part, std::size_t count) {
  std::string text;
  text.reserve(part.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += part;
  return text;
}

}  // namespace drux::testing
