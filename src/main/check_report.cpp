/*
 * Builds a unified-diff report of how `new_text` differs from `old_text` under one `path`.
 * `diff_lines` yields the edit operations and the line views they index, `group_hunks` gathers
 * them into hunks with three lines of context, and each hunk becomes an `@@` header followed by
 * its lines marked ' ', '-' or '+'.
 */
#include "main/check_report.hpp"

#include <cstddef>
#include <vector>

#include "diff/hunks.hpp"
#include "diff/line_diff.hpp"

namespace drux {
namespace {

constexpr std::size_t kContext = 3;

/// One side of a hunk header: "s+1" for one line, "s,0" for none (s is the line
/// before the empty range), "s+1,n" otherwise.
std::string header_range(std::size_t start, std::size_t end) {
  // Examples: start 4, end 7 gives "5,3"; start 4, end 5 gives "5"; start 4, end 4 gives "4,0".
  std::size_t count = end > start ? end - start : 0;
  if (count == 1) return std::to_string(start + 1);
  if (count == 0) return std::to_string(start) + ",0";
  return std::to_string(start + 1) + "," + std::to_string(count);
}

void append_lines(std::string& out, char mark, const std::vector<std::string_view>& lines, std::size_t index,
                  std::size_t count) {
  for (std::size_t i = index; i < index + count; ++i) {
    out += mark;
    out += lines[i];
    // A line lacking a line end gets '\n', so the next marked line starts on its own line.
    if (lines[i].back() != '\n' && lines[i].back() != '\r') out += '\n';
  }
}

}  // namespace

std::string check_report(std::string_view path, std::string_view old_text, std::string_view new_text) {
  LineDiff diff = diff_lines(old_text, new_text);
  std::string out;
  for (const std::vector<DiffOp>& hunk : group_hunks(std::move(diff.ops), kContext)) {
    // The file header comes only before the first hunk, so texts without hunks give an empty
    // report.
    if (out.empty()) {
      out += "--- ";
      out += path;
      out += "\n+++ ";
      out += path;
      out += '\n';
    }
    const DiffOp& first = hunk.front();
    const DiffOp& last = hunk.back();
    out += "@@ -" + header_range(first.old_index, last.old_end()) + " +" +
           header_range(first.new_index, last.new_end()) + " @@\n";
    for (const DiffOp& op : hunk) {
      switch (op.tag) {
        case DiffTag::equal: append_lines(out, ' ', diff.old_lines, op.old_index, op.old_length); break;
        case DiffTag::remove: append_lines(out, '-', diff.old_lines, op.old_index, op.old_length); break;
        case DiffTag::insert: append_lines(out, '+', diff.new_lines, op.new_index, op.new_length); break;
        // A replaced range prints all its removed lines before all its inserted ones.
        case DiffTag::replace:
          append_lines(out, '-', diff.old_lines, op.old_index, op.old_length);
          append_lines(out, '+', diff.new_lines, op.new_index, op.new_length);
          break;
      }
    }
  }
  return out;
}

}  // namespace drux
