#pragma once
/// The shortest edit script of two sequences by Myers' linear-space algorithm, with
/// a deterministic bound on its work. The result depends only on the two sequences
/// and the bound, never on the machine or the clock.

#include <cstdint>
#include <span>
#include <vector>

#include "diff/diff_op.hpp"

namespace drux {

/// The operations of the edit script and what the search cost.
struct MyersResult {
  /// Equal runs, removals and insertions in the order the search finds them; not
  /// yet merged, so neighbours may have the same tag.
  std::vector<DiffOp> ops;
  /// Steps the middle-snake searches took: one per diagonal visited, plus one per
  /// pair of lines compared while following a diagonal.
  std::uint64_t steps = 0;
  /// True when the bound ran out, so some range was written as wholly removed and
  /// wholly inserted rather than by a shortest script.
  bool bound_reached = false;
};

/// Diffs `old_ids` against `new_ids`. Every range first loses its common prefix
/// and suffix; what is left is split at the middle snake of an optimal path and
/// both halves are diffed the same way. Once `step_bound` steps are spent, each
/// range still to be split is written as its old lines removed, then its new lines
/// inserted. Memory is linear in the two lengths.
MyersResult myers_diff(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                       std::uint64_t step_bound);

}  // namespace drux
