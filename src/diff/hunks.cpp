/*
 * Splits the operations into hunks: the outer equal runs are trimmed first, then each long equal
 * run between changes is cut in two, its head closing one hunk and its tail opening the next.
 */
#include "diff/hunks.hpp"

#include <utility>

namespace drux {
namespace {

void keep_last(DiffOp& op, std::size_t count) {
  // Example: 5 lines with count 3 give cut 2, so the last 3 lines stay from index+2; a run of
  // count lines or fewer stays whole.
  std::size_t cut = op.old_length > count ? op.old_length - count : 0;
  op = DiffOp::equal(op.old_index + cut, op.new_index + cut, op.old_length - cut);
}

void keep_first(DiffOp& op, std::size_t count) {
  if (op.old_length > count) op = DiffOp::equal(op.old_index, op.new_index, count);
}

}  // namespace

std::vector<std::vector<DiffOp>> group_hunks(std::vector<DiffOp> ops, std::size_t context) {
  std::vector<std::vector<DiffOp>> hunks;
  if (ops.empty()) return hunks;
  if (ops.front().tag == DiffTag::equal) keep_last(ops.front(), context);
  if (ops.back().tag == DiffTag::equal) keep_first(ops.back(), context);

  std::vector<DiffOp> pending;
  for (const DiffOp& op : ops) {
    if (op.tag == DiffTag::equal && op.old_length > 2 * context) {
      DiffOp head = op;
      keep_first(head, context);
      pending.push_back(head);
      hunks.push_back(std::move(pending));
      DiffOp tail = op;
      keep_last(tail, context);
      pending = {tail};
      continue;
    }
    pending.push_back(op);
  }
  // A lone equal run here means nothing changed.
  if (!(pending.empty() || (pending.size() == 1 && pending.front().tag == DiffTag::equal))) {
    hunks.push_back(std::move(pending));
  }
  return hunks;
}

}  // namespace drux
