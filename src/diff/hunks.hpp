#pragma once
/// Grouping of a diff's operations into the hunks of a unified diff.

#include <cstddef>
#include <vector>

#include "diff/diff_op.hpp"

namespace drux {

/// Groups `ops` (covering both texts in order, equal runs and edits alternating)
/// into hunks with `context` lines of context: equal runs at the very start and
/// end are cut to their `context` lines nearest the change; an equal run of more
/// than twice `context` lines between two changes ends one hunk after its first
/// `context` lines and starts the next with its last `context` lines; a shorter
/// one stays whole inside one hunk. No hunk when nothing changed.
std::vector<std::vector<DiffOp>> group_hunks(std::vector<DiffOp> ops, std::size_t context);

}  // namespace drux
