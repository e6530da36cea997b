#include "diff/line_diff.hpp"

#include "diff/compact.hpp"
#include "diff/lines.hpp"
#include "diff/myers.hpp"

namespace drux {

LineDiff diff_lines(std::string_view old_text, std::string_view new_text, std::uint64_t step_bound) {
  LineDiff diff;
  diff.old_lines = split_lines(old_text);
  diff.new_lines = split_lines(new_text);
  LineIds ids = number_lines(diff.old_lines, diff.new_lines);
  MyersResult search = myers_diff(ids.old_ids, ids.new_ids, step_bound);
  diff.ops = merge_replacements(compact_ops(ids.old_ids, ids.new_ids, search.ops));
  diff.steps = search.steps;
  diff.bound_reached = search.bound_reached;
  return diff;
}

}  // namespace drux
