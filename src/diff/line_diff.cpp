#include "diff/line_diff.hpp"

#include <cstddef>

#include "diff/compact.hpp"
#include "diff/lines.hpp"
#include "diff/myers.hpp"

namespace drux {
namespace {

/// Sets every operation's positions from the lengths of the operations before it.
/// Compaction swaps removals and insertions without moving the index that each
/// leaves unused (the new index of a removal, the old index of an insertion), so a
/// lone removal or insertion can carry a position where its lines do not stand,
/// and a hunk header built from it would not count the hunk's own lines.
void place_ops(std::vector<DiffOp>& ops) {
  std::size_t old_position = 0;
  std::size_t new_position = 0;
  for (DiffOp& op : ops) {
    op.old_index = old_position;
    op.new_index = new_position;
    old_position += op.old_length;
    new_position += op.new_length;
  }
}

}  // namespace

LineDiff diff_lines(std::string_view old_text, std::string_view new_text, std::uint64_t step_bound) {
  LineDiff diff;
  diff.old_lines = split_lines(old_text);
  diff.new_lines = split_lines(new_text);
  LineIds ids = number_lines(diff.old_lines, diff.new_lines);
  MyersResult search = myers_diff(ids.old_ids, ids.new_ids, step_bound);
  diff.ops = merge_replacements(compact_ops(ids.old_ids, ids.new_ids, search.ops));
  place_ops(diff.ops);
  diff.steps = search.steps;
  diff.bound_reached = search.bound_reached;
  return diff;
}

}  // namespace drux
