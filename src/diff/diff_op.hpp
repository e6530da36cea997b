#pragma once
/// The operations of a line diff: runs of lines that two texts share, that only
/// the old text holds, that only the new text holds, or that the new text puts in
/// place of old ones. Indices count lines from 0.

#include <cstddef>

namespace drux {

enum class DiffTag { equal, remove, insert, replace };

/// One operation. `old_index` and `new_index` are where it stands in each text;
/// `old_length` and `new_length` are its lines on each side: both the same for an
/// equal run, `new_length` 0 for a removal and `old_length` 0 for an insertion.
struct DiffOp {
  DiffTag tag;
  std::size_t old_index;
  std::size_t old_length;
  std::size_t new_index;
  std::size_t new_length;

  static DiffOp equal(std::size_t old_index, std::size_t new_index, std::size_t length) {
    return {DiffTag::equal, old_index, length, new_index, length};
  }
  static DiffOp remove(std::size_t old_index, std::size_t old_length, std::size_t new_index) {
    return {DiffTag::remove, old_index, old_length, new_index, 0};
  }
  static DiffOp insert(std::size_t old_index, std::size_t new_index, std::size_t new_length) {
    return {DiffTag::insert, old_index, 0, new_index, new_length};
  }
  static DiffOp replace(std::size_t old_index, std::size_t old_length, std::size_t new_index, std::size_t new_length) {
    return {DiffTag::replace, old_index, old_length, new_index, new_length};
  }

  std::size_t old_end() const { return old_index + old_length; }
  std::size_t new_end() const { return new_index + new_length; }
  bool empty() const { return old_length == 0 && new_length == 0; }

  friend bool operator==(const DiffOp&, const DiffOp&) = default;
};

}  // namespace drux
