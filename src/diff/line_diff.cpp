#include "diff/line_diff.hpp"

#include <cstddef>

#include "diff/compact.hpp"
#include "diff/lines.hpp"
#include "diff/myers.hpp"

namespace drux {
namespace {

/// Joins neighbouring equal runs, and each group of removals and insertions between
/// two equal runs into one operation: a replacement when it both removes and inserts
/// lines, else a removal or an insertion. Every operation is placed where the ones
/// before it end: compaction swaps removals and insertions without moving the index
/// that each leaves unused (the new index of a removal, the old index of an
/// insertion), so a hunk header built from those would not count the hunk's own
/// lines.
std::vector<DiffOp> merge_ops(const std::vector<DiffOp>& ops) {
  std::vector<DiffOp> merged;
  std::size_t old_position = 0;
  std::size_t new_position = 0;
  for (std::size_t i = 0; i < ops.size();) {
    const bool equal = ops[i].tag == DiffTag::equal;
    std::size_t old_length = 0;
    std::size_t new_length = 0;
    for (; i < ops.size() && (ops[i].tag == DiffTag::equal) == equal; ++i) {
      old_length += ops[i].old_length;
      new_length += ops[i].new_length;
    }
    const DiffTag tag = equal             ? DiffTag::equal
                        : old_length == 0 ? DiffTag::insert
                        : new_length == 0 ? DiffTag::remove
                                          : DiffTag::replace;
    merged.push_back({tag, old_position, old_length, new_position, new_length});
    old_position += old_length;
    new_position += new_length;
  }
  return merged;
}

}  // namespace

LineDiff diff_lines(std::string_view old_text, std::string_view new_text, std::uint64_t step_bound) {
  LineDiff diff;
  diff.old_lines = split_lines(old_text);
  diff.new_lines = split_lines(new_text);
  LineIds ids = number_lines(diff.old_lines, diff.new_lines);
  MyersResult search = myers_diff(ids.old_ids, ids.new_ids, step_bound);
  diff.ops = merge_ops(compact_ops(ids.old_ids, ids.new_ids, search.ops));
  diff.steps = search.steps;
  diff.bound_reached = search.bound_reached;
  return diff;
}

}  // namespace drux
