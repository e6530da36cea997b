#pragma once
/// The lines that two stretches of numbered lines share at their start or at their
/// end: the common prefix and suffix that the edit search strips from every range,
/// the snakes it follows along a diagonal, and the lines that compaction slides an
/// insertion past.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace drux {

/// The number of lines at the start of `a` that equal the lines at the start of `b`.
inline std::size_t common_prefix(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  const std::size_t limit = std::min(a.size(), b.size());
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + limit, b.begin()).first - a.begin());
}

/// The number of lines at the end of `a` that equal the lines at the end of `b`.
inline std::size_t common_suffix(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  const std::size_t limit = std::min(a.size(), b.size());
  return static_cast<std::size_t>(std::mismatch(a.rbegin(), a.rbegin() + limit, b.rbegin()).first - a.rbegin());
}

}  // namespace drux
