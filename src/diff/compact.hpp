#pragma once
/// The clean-up passes between the edit search and the hunks: compaction, which
/// slides insertions along equal runs and merges neighbouring edits, and the merge
/// of a removal and an insertion that meet into one replacement.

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

/// Merges runs of the same kind, and writes each group of removals and insertions
/// that stands between two equal runs as one replacement (or a removal, or an
/// insertion, when it has only one kind). A replacement takes the old position of
/// its first removal and the new position of its first insertion.
std::vector<DiffOp> merge_replacements(const std::vector<DiffOp>& ops);

}  // namespace drux
