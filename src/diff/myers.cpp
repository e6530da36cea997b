#include "diff/myers.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "diff/common_lines.hpp"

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

/// The lines of `ids` that `range` covers.
Ids lines(Ids ids, Range range) { return ids.subspan(range.start, range.size()); }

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
  explicit Diagonals(std::size_t limit) : limit_(limit), x_(2 * limit, 0) {}
  /// The entry of diagonal 0; diagonal k is at offset k from it.
  std::size_t* center() { return x_.data() + limit_; }

 private:
  std::size_t limit_;
  std::vector<std::size_t> x_;
};

/// Where a path on diagonal k starts in round d: one step down from diagonal
/// k + 1, unless diagonal k - 1 reached further right, then one step right from it.
/// The outermost diagonals have only one neighbour to come from.
inline std::size_t next_x(const std::size_t* v, std::ptrdiff_t k, std::ptrdiff_t d) {
  if (k == -d) return v[k + 1];
  if (k == d) return v[k - 1] + 1;
  const std::size_t down = v[k + 1];
  const std::size_t right = v[k - 1] + 1;
  return std::max(down, right);
}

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
  /// Ends a search that took `steps` steps. Once the steps left are spent, every
  /// later search fails at once.
  void spend(std::uint64_t steps, bool bound_reached) {
    result_.steps += steps;
    remaining_ -= steps < remaining_ ? steps : remaining_;
    if (bound_reached) {
      remaining_ = 0;
      result_.bound_reached = true;
    }
  }

  /// The fewest steps before the round in which a search finds its middle snake,
  /// when the shortest script is at least `shortest` long: the snake is found in
  /// round ceil(D / 2) for a script of length D, and every round d before it visits
  /// d + 1 diagonals in each direction.
  static std::uint64_t least_steps(std::uint64_t shortest) {
    const std::uint64_t rounds = (shortest + 1) / 2;
    if (rounds >= (std::uint64_t{1} << 31)) return std::numeric_limits<std::uint64_t>::max();
    return rounds * (rounds + 1);
  }

  /// The number of lines the two ranges share, each line counted as often as it
  /// stands on both sides; no script keeps more lines than that.
  std::uint64_t shared_lines(Range old_range, Range new_range) {
    if (counts_.empty()) {
      std::uint32_t largest = 0;
      for (std::uint32_t id : old_) largest = std::max(largest, id);
      for (std::uint32_t id : new_) largest = std::max(largest, id);
      counts_.assign(std::size_t{largest} + 1, 0);
    }
    for (std::size_t i = old_range.start; i < old_range.end; ++i) ++counts_[old_[i]];
    std::uint64_t shared = 0;
    for (std::size_t i = new_range.start; i < new_range.end; ++i) {
      if (counts_[new_[i]] > 0) {
        --counts_[new_[i]];
        ++shared;
      }
    }
    for (std::size_t i = old_range.start; i < old_range.end; ++i) counts_[old_[i]] = 0;
    return shared;
  }

  /// True when a search over the two ranges would spend the steps left before it
  /// found its middle snake, even if every shared line were kept: it then need not
  /// begin, since it would end the same way, only later. Lines are counted only
  /// when the lengths alone cannot decide.
  bool cannot_end(std::size_t n, std::size_t m, Range old_range, Range new_range) {
    if (least_steps(n > m ? n - m : m - n) >= remaining_) return true;
    if (least_steps(n + m) < remaining_) return false;
    return least_steps(n + m - 2 * shared_lines(old_range, new_range)) >= remaining_;
  }

  /// Where the middle snake of an optimal path through the two ranges starts, in
  /// whole-sequence indices. A forward search from the top-left corner and a
  /// backward one from the bottom-right corner take turns, one more difference per
  /// round, until their furthest-reaching paths meet on one diagonal; the forward
  /// search looks for the meeting when the lengths differ by an odd number, the
  /// backward one when by an even number. Empty when the steps left run out before
  /// the meeting; they are tested before every diagonal visited.
  std::optional<std::pair<std::size_t, std::size_t>> middle_snake(Range old_range, Range new_range) {
    const std::size_t n = old_range.size();
    const std::size_t m = new_range.size();
    if (cannot_end(n, m, old_range, new_range)) {
      spend(0, true);
      return std::nullopt;
    }
    const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(m);
    const bool odd = (delta & 1) == 1;
    const Ids old_ids = lines(old_, old_range);
    const Ids new_ids = lines(new_, new_range);
    const std::uint64_t budget = remaining_;
    std::uint64_t steps = 0;
    // The forward paths start from a point above the top-left corner, the backward
    // ones from a point below the bottom-right corner.
    std::size_t* forward = forward_.center();
    std::size_t* backward = backward_.center();
    forward[1] = 0;
    backward[1] = 0;
    const auto rounds = static_cast<std::ptrdiff_t>(round_limit(n, m));
    for (std::ptrdiff_t d = 0; d < rounds; ++d) {
      // Diagonals are visited from k = d down to k = -d; on each, the path comes
      // down from diagonal k + 1 unless diagonal k - 1 reached further right.
      for (std::ptrdiff_t k = d; k >= -d; k -= 2) {
        if (steps >= budget) {
          spend(steps, true);
          return std::nullopt;
        }
        std::size_t x = next_x(forward, k, d);
        const std::size_t y = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(x) - k);
        const std::size_t x0 = x;
        const std::size_t y0 = y;
        if (x < n && y < m) {
          // Follow the diagonal while the lines are equal.
          const std::size_t snake = common_prefix(old_ids.subspan(x), new_ids.subspan(y));
          x += snake;
          steps += snake;
        }
        ++steps;
        forward[k] = x;
        if (odd && std::abs(k - delta) <= d - 1 && x + backward[delta - k] >= n) {
          spend(steps, false);
          return std::pair{x0 + old_range.start, y0 + new_range.start};
        }
      }
      // The backward search counts x and y from the bottom-right corner.
      for (std::ptrdiff_t k = d; k >= -d; k -= 2) {
        if (steps >= budget) {
          spend(steps, true);
          return std::nullopt;
        }
        std::size_t x = next_x(backward, k, d);
        std::size_t y = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(x) - k);
        if (x < n && y < m) {
          // Follow the diagonal back up while the lines are equal.
          const std::size_t snake = common_suffix(old_ids.first(n - x), new_ids.first(m - y));
          x += snake;
          y += snake;
          steps += snake;
        }
        ++steps;
        backward[k] = x;
        if (!odd && std::abs(k - delta) <= d && x + forward[delta - k] >= n) {
          spend(steps, false);
          return std::pair{n - x + old_range.start, m - y + new_range.start};
        }
      }
    }
    spend(steps, false);
    return std::nullopt;
  }

  /// Writes the operations of one range pair: its common prefix, the diff of what
  /// lies between, its common suffix.
  void conquer(Range old_range, Range new_range) {
    const std::size_t prefix = common_prefix(lines(old_, old_range), lines(new_, new_range));
    if (prefix > 0) result_.ops.push_back(DiffOp::equal(old_range.start, new_range.start, prefix));
    old_range.start += prefix;
    new_range.start += prefix;

    const std::size_t suffix = common_suffix(lines(old_, old_range), lines(new_, new_range));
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
  /// How often each line stands in an old range, while its shared lines are counted.
  std::vector<std::uint32_t> counts_;
  MyersResult result_;
};

}  // namespace

MyersResult myers_diff(Ids old_ids, Ids new_ids, std::uint64_t step_bound) {
  return Search(old_ids, new_ids, step_bound).run();
}

}  // namespace drux
