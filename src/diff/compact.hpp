#pragma once
/// The clean-up pass between the edit search and the hunks: compaction, which
/// slides insertions along equal runs and merges neighbouring edits.

#include <cstdint>
#include <span>
#include <vector>

#include "diff/diff_op.hpp"

namespace drux {

/// Compacts `ops` (equal runs, removals and insertions, as the search wrote them).
/// Every removal, then every insertion, in turn is moved as far up and then as far
/// down as it goes: past a removal or an insertion it swaps places (two of the same
/// kind merge), and an insertion moves past the lines of a neighbouring equal run
/// that its own lines repeat, so that the equal run gives up lines on one side and
/// gains them on the other. Equal runs left empty disappear. A removal never moves
/// past equal lines.
std::vector<DiffOp> compact_ops(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                                const std::vector<DiffOp>& ops);

}  // namespace drux
