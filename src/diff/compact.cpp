#include "diff/compact.hpp"

#include <cstddef>
#include <utility>

#include "diff/common_lines.hpp"

namespace drux {
namespace {

using Ids = std::span<const std::uint32_t>;

/// Changes the lengths an operation has: both of an equal run, the old one of a
/// removal, the new one of an insertion.
void add_length(DiffOp& op, std::size_t amount) {
  if (op.tag != DiffTag::insert) op.old_length += amount;
  if (op.tag != DiffTag::remove) op.new_length += amount;
}
void sub_length(DiffOp& op, std::size_t amount) {
  if (op.tag != DiffTag::insert) op.old_length -= amount;
  if (op.tag != DiffTag::remove) op.new_length -= amount;
}
void move_up(DiffOp& op, std::size_t amount) {
  op.old_index -= amount;
  op.new_index -= amount;
}
void move_down(DiffOp& op, std::size_t amount) {
  op.old_index += amount;
  op.new_index += amount;
}

/// The operations as a doubly linked list over a vector, so that the passes can
/// insert and remove next to the operation they move in constant time.
class OpList {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  explicit OpList(const std::vector<DiffOp>& ops) {
    nodes_.reserve(ops.size());
    for (const DiffOp& op : ops) insert_before(kNone, op);
  }

  std::size_t first() const { return first_; }
  std::size_t next(std::size_t node) const { return nodes_[node].next; }
  std::size_t prev(std::size_t node) const { return nodes_[node].prev; }
  DiffOp& operator[](std::size_t node) { return nodes_[node].op; }

  /// Inserts `op` before `node`, or at the end when `node` is kNone.
  void insert_before(std::size_t node, const DiffOp& op) {
    std::size_t before = node == kNone ? last_ : nodes_[node].prev;
    nodes_.push_back({op, before, node});
    std::size_t added = nodes_.size() - 1;
    (before == kNone ? first_ : nodes_[before].next) = added;
    (node == kNone ? last_ : nodes_[node].prev) = added;
  }
  void insert_after(std::size_t node, const DiffOp& op) { insert_before(nodes_[node].next, op); }

  void erase(std::size_t node) {
    const Node& gone = nodes_[node];
    (gone.prev == kNone ? first_ : nodes_[gone.prev].next) = gone.next;
    (gone.next == kNone ? last_ : nodes_[gone.next].prev) = gone.prev;
  }

  std::vector<DiffOp> to_vector() const {
    std::vector<DiffOp> ops;
    for (std::size_t node = first_; node != kNone; node = nodes_[node].next) ops.push_back(nodes_[node].op);
    return ops;
  }

 private:
  struct Node {
    DiffOp op;
    std::size_t prev;
    std::size_t next;
  };
  std::vector<Node> nodes_;
  std::size_t first_ = kNone;
  std::size_t last_ = kNone;
};

class Compactor {
 public:
  Compactor(Ids old_ids, Ids new_ids, const std::vector<DiffOp>& ops) : old_(old_ids), new_(new_ids), list_(ops) {}

  std::vector<DiffOp> run() {
    // All removals first, then all insertions, each from the top.
    for (DiffTag tag : {DiffTag::remove, DiffTag::insert}) {
      for (std::size_t node = list_.first(); node != OpList::kNone; node = list_.next(node)) {
        if (list_[node].tag != tag) continue;
        node = shift_up(node);
        node = shift_down(node);
      }
    }
    return list_.to_vector();
  }

 private:
  /// Moves the edit at `node` up as far as it goes; returns where it ends.
  std::size_t shift_up(std::size_t node) {
    for (std::size_t above = list_.prev(node); above != OpList::kNone; above = list_.prev(node)) {
      const DiffOp here = list_[node];
      const DiffOp prev = list_[above];
      if (prev.tag == DiffTag::equal) {
        // An insertion whose last lines repeat the last lines of the equal run above
        // it can stand that many lines higher: the run hands those lines over to
        // the equal run below the insertion. A removal has no new lines to
        // compare, so it stays.
        std::size_t shift = here.tag == DiffTag::insert ? common_suffix(old_.subspan(prev.old_index, prev.old_length),
                                                                        new_.subspan(here.new_index, here.new_length))
                                                        : 0;
        if (shift > 0) {
          std::size_t below = list_.next(node);
          if (below != OpList::kNone && list_[below].tag == DiffTag::equal) {
            move_up(list_[below], shift);
            add_length(list_[below], shift);
          } else {
            list_.insert_after(node, DiffOp::equal(prev.old_end() - shift, here.new_end() - shift, shift));
          }
          move_up(list_[node], shift);
          sub_length(list_[above], shift);
          if (list_[above].empty()) list_.erase(above);
        } else if (prev.empty()) {
          list_.erase(above);
        } else {
          break;
        }
      } else if (prev.tag != here.tag) {
        std::swap(list_[above], list_[node]);
        node = above;
      } else {
        add_length(list_[above], here.tag == DiffTag::insert ? here.new_length : here.old_length);
        list_.erase(node);
        node = above;
      }
    }
    return node;
  }

  /// Moves the edit at `node` down as far as it goes; returns where it ends.
  std::size_t shift_down(std::size_t node) {
    for (std::size_t below = list_.next(node); below != OpList::kNone; below = list_.next(node)) {
      const DiffOp here = list_[node];
      const DiffOp next = list_[below];
      if (next.tag == DiffTag::equal) {
        // The mirror image of moving up: an insertion whose first lines repeat the
        // first lines of the equal run below it moves down by that many lines.
        std::size_t shift = here.tag == DiffTag::insert ? common_prefix(old_.subspan(next.old_index, next.old_length),
                                                                        new_.subspan(here.new_index, here.new_length))
                                                        : 0;
        if (shift > 0) {
          std::size_t above = list_.prev(node);
          if (above != OpList::kNone && list_[above].tag == DiffTag::equal) {
            add_length(list_[above], shift);
          } else {
            list_.insert_before(node, DiffOp::equal(next.old_index, here.new_index, shift));
          }
          move_down(list_[node], shift);
          move_down(list_[below], shift);
          sub_length(list_[below], shift);
          if (list_[below].empty()) list_.erase(below);
        } else if (next.empty()) {
          list_.erase(below);
        } else {
          break;
        }
      } else if (next.tag != here.tag) {
        std::swap(list_[node], list_[below]);
        node = below;
      } else {
        add_length(list_[node], here.tag == DiffTag::insert ? next.new_length : next.old_length);
        list_.erase(below);
      }
    }
    return node;
  }

  Ids old_;
  Ids new_;
  OpList list_;
};

}  // namespace

std::vector<DiffOp> compact_ops(Ids old_ids, Ids new_ids, const std::vector<DiffOp>& ops) {
  return Compactor(old_ids, new_ids, ops).run();
}

}  // namespace drux
