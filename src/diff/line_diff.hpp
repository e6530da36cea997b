#pragma once
/// The line diff of two texts: lines split at LF, CR LF and lone CR, compared by
/// Myers' algorithm, compacted, and merged into replacements. The `diff` module is
/// pure computation: it neither prints nor fails, and its result depends only on
/// the two texts and the step bound.

#include <cstdint>
#include <string_view>
#include <vector>

#include "diff/diff_op.hpp"

namespace drux {

/// The steps of the edit search that one diff may take (see `MyersResult::steps`).
/// A search costs up to about D * D / 2 steps for a shortest script of D removed and
/// inserted lines, plus a step for every pair of equal lines it follows along a
/// diagonal. One block of up to about 7,000 changed lines gets a shortest script in
/// a text of any length, since the equal lines around it are matched before the
/// search begins. Lines changed here and there cost more the longer the text is, as
/// the search follows the equal lines between them on many diagonals: the bound
/// gives a shortest script for up to about 4,900 of them in 100,000 lines, 4,800 in
/// 300,000 and 4,300 in 1,000,000. Beyond that, what the search has not split when
/// the bound runs out is shown as removed and inserted whole. At a few nanoseconds a
/// step, a diff then takes at most a few tenths of a second.
inline constexpr std::uint64_t kDefaultStepBound = 50'000'000;

struct LineDiff {
  std::vector<std::string_view> old_lines;
  std::vector<std::string_view> new_lines;
  /// Equal runs, removals, insertions and replacements covering both texts in
  /// order; a replacement shows its old lines removed, then its new lines inserted.
  std::vector<DiffOp> ops;
  /// Steps the edit search took.
  std::uint64_t steps = 0;
  /// True when the step bound ran out (see `kDefaultStepBound`).
  bool bound_reached = false;
};

/// Diffs `old_text` against `new_text` line by line. The lines view the two texts,
/// which must outlive the result.
LineDiff diff_lines(std::string_view old_text, std::string_view new_text, std::uint64_t step_bound = kDefaultStepBound);

}  // namespace drux
