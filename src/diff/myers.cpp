#include "diff/myers.hpp"

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <utility>

namespace drux {
namespace {

using Ids = std::span<const std::uint32_t>;

/// A half-open range of line indices; a range whose start is not below its end is
/// empty.
struct Range {
  std::size_t start;
  std::size_t end;
  bool empty() const { return !(start < end); }
  std::size_t size() const { return empty() ? 0 : end - start; }
};

std::size_t common_prefix(Ids old_ids, Range old_range, Ids new_ids, Range new_range) {
  std::size_t length = 0;
  while (old_range.start + length < old_range.end && new_range.start + length < new_range.end &&
         old_ids[old_range.start + length] == new_ids[new_range.start + length]) {
    ++length;
  }
  return length;
}

std::size_t common_suffix(Ids old_ids, Range old_range, Ids new_ids, Range new_range) {
  std::size_t length = 0;
  while (old_range.start + length < old_range.end && new_range.start + length < new_range.end &&
         old_ids[old_range.end - 1 - length] == new_ids[new_range.end - 1 - length]) {
    ++length;
  }
  return length;
}

/// The most rounds a search over sequences of these lengths needs: half the longest
/// edit script, plus one.
std::size_t round_limit(std::size_t old_length, std::size_t new_length) {
  return (old_length + new_length + 1) / 2 + 1;
}

/// The furthest x reached on each diagonal k = x - y, for k from -limit to limit.
/// Entries are not cleared between searches: a round only reads the diagonals that
/// the round before it wrote.
class Diagonals {
 public:
  explicit Diagonals(std::size_t limit) : offset_(static_cast<std::ptrdiff_t>(limit)), x_(2 * limit, 0) {}
  std::size_t& operator[](std::ptrdiff_t k) { return x_[static_cast<std::size_t>(k + offset_)]; }

 private:
  std::ptrdiff_t offset_;
  std::vector<std::size_t> x_;
};

class Search {
 public:
  Search(Ids old_ids, Ids new_ids, std::uint64_t step_bound)
      : old_(old_ids),
        new_(new_ids),
        forward_(round_limit(old_ids.size(), new_ids.size())),
        backward_(round_limit(old_ids.size(), new_ids.size())),
        remaining_(step_bound) {}

  MyersResult run() {
    conquer({0, old_.size()}, {0, new_.size()});
    return std::move(result_);
  }

 private:
  void spend(std::uint64_t steps) {
    result_.steps += steps;
    remaining_ -= steps < remaining_ ? steps : remaining_;
  }

  /// Where the middle snake of an optimal path through the two ranges starts, in
  /// whole-sequence indices. A forward search from the top-left corner and a
  /// backward one from the bottom-right corner take turns, one more difference per
  /// round, until their furthest-reaching paths meet on one diagonal; the forward
  /// search looks for the meeting when the lengths differ by an odd number, the
  /// backward one when by an even number. Empty once the step bound is spent: it is
  /// tested before every round, so a round that has begun always ends.
  std::optional<std::pair<std::size_t, std::size_t>> middle_snake(Range old_range, Range new_range) {
    const std::size_t n = old_range.size();
    const std::size_t m = new_range.size();
    const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(m);
    const bool odd = (delta & 1) == 1;
    // The forward paths start from a point above the top-left corner, the backward
    // ones from a point below the bottom-right corner.
    forward_[1] = 0;
    backward_[1] = 0;
    const auto rounds = static_cast<std::ptrdiff_t>(round_limit(n, m));
    for (std::ptrdiff_t d = 0; d < rounds; ++d) {
      if (remaining_ == 0) {
        result_.bound_reached = true;
        return std::nullopt;
      }
      // Diagonals are visited from k = d down to k = -d; on each, the path comes
      // down from diagonal k + 1 unless diagonal k - 1 reached further right.
      for (std::ptrdiff_t k = d; k >= -d; k -= 2) {
        std::size_t x = (k == -d || (k != d && forward_[k - 1] < forward_[k + 1])) ? forward_[k + 1]
                                                                                   : forward_[k - 1] + 1;
        const std::size_t y = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(x) - k);
        const std::size_t x0 = x;
        const std::size_t y0 = y;
        std::size_t advance = 0;
        if (x < n && y < m) {
          advance = common_prefix(old_, {old_range.start + x, old_range.end}, new_,
                                  {new_range.start + y, new_range.end});
          x += advance;
        }
        spend(1 + advance);
        forward_[k] = x;
        if (odd && std::abs(k - delta) <= d - 1 && forward_[k] + backward_[delta - k] >= n) {
          return std::pair{x0 + old_range.start, y0 + new_range.start};
        }
      }
      // The backward search counts x and y from the bottom-right corner.
      for (std::ptrdiff_t k = d; k >= -d; k -= 2) {
        std::size_t x = (k == -d || (k != d && backward_[k - 1] < backward_[k + 1])) ? backward_[k + 1]
                                                                                     : backward_[k - 1] + 1;
        std::size_t y = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(x) - k);
        std::size_t advance = 0;
        if (x < n && y < m) {
          advance = common_suffix(old_, {old_range.start, old_range.start + n - x}, new_,
                                  {new_range.start, new_range.start + m - y});
          x += advance;
          y += advance;
        }
        spend(1 + advance);
        backward_[k] = x;
        if (!odd && std::abs(k - delta) <= d && backward_[k] + forward_[delta - k] >= n) {
          return std::pair{n - x + old_range.start, m - y + new_range.start};
        }
      }
    }
    return std::nullopt;
  }

  /// Writes the operations of one range pair: its common prefix, the diff of what
  /// lies between, its common suffix.
  void conquer(Range old_range, Range new_range) {
    const std::size_t prefix = common_prefix(old_, old_range, new_, new_range);
    if (prefix > 0) result_.ops.push_back(DiffOp::equal(old_range.start, new_range.start, prefix));
    old_range.start += prefix;
    new_range.start += prefix;

    const std::size_t suffix = common_suffix(old_, old_range, new_, new_range);
    const std::size_t suffix_old = old_range.end - suffix;
    const std::size_t suffix_new = new_range.end - suffix;
    old_range.end -= suffix;
    new_range.end -= suffix;

    if (old_range.empty() && new_range.empty()) {
      // Nothing between the prefix and the suffix.
    } else if (new_range.empty()) {
      result_.ops.push_back(DiffOp::remove(old_range.start, old_range.size(), new_range.start));
    } else if (old_range.empty()) {
      result_.ops.push_back(DiffOp::insert(old_range.start, new_range.start, new_range.size()));
    } else if (auto snake = middle_snake(old_range, new_range)) {
      conquer({old_range.start, snake->first}, {new_range.start, snake->second});
      conquer({snake->first, old_range.end}, {snake->second, new_range.end});
    } else {
      result_.ops.push_back(DiffOp::remove(old_range.start, old_range.end - old_range.start, new_range.start));
      result_.ops.push_back(DiffOp::insert(old_range.start, new_range.start, new_range.end - new_range.start));
    }

    if (suffix > 0) result_.ops.push_back(DiffOp::equal(suffix_old, suffix_new, suffix));
  }

  Ids old_;
  Ids new_;
  Diagonals forward_;
  Diagonals backward_;
  std::uint64_t remaining_;
  MyersResult result_;
};

}  // namespace

MyersResult myers_diff(Ids old_ids, Ids new_ids, std::uint64_t step_bound) {
  return Search(old_ids, new_ids, step_bound).run();
}

}  // namespace drux
