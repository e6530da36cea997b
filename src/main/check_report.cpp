#include "main/check_report.hpp"

#include <cstddef>
#include <vector>

#include <dtl/dtl.hpp>

namespace drux {
namespace {

using Lines = std::vector<std::string_view>;

constexpr std::size_t kContext = 3;

Lines split_lines(std::string_view text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

/// A run of equal lines (`equal`, both lengths the same), or a run of changed
/// lines: `old_length` lines of the old text replaced by `new_length` new ones.
struct DiffOp {
  bool equal;
  std::size_t old_index;
  std::size_t old_length;
  std::size_t new_index;
  std::size_t new_length;
};

/// The edit script of `old_lines` against `new_lines`, with every maximal run of
/// deletions and insertions between two equal lines merged into one change.
std::vector<DiffOp> diff_ops(const Lines& old_lines, const Lines& new_lines) {
  dtl::Diff<std::string_view, Lines> diff(old_lines, new_lines);
  diff.compose();
  std::vector<DiffOp> ops;
  std::size_t old_pos = 0, new_pos = 0;
  for (const auto& [line, info] : diff.getSes().getSequence()) {
    (void)line;
    bool equal = info.type == dtl::SES_COMMON;
    if (ops.empty() || ops.back().equal != equal) ops.push_back({equal, old_pos, 0, new_pos, 0});
    DiffOp& op = ops.back();
    if (info.type != dtl::SES_ADD) {
      ++op.old_length;
      ++old_pos;
    }
    if (info.type != dtl::SES_DELETE) {
      ++op.new_length;
      ++new_pos;
    }
  }
  return ops;
}

/// Groups the operations into hunks: equal runs at both ends are cut to the
/// context nearest the change, and an equal run longer than twice the context
/// splits two hunks, each keeping the context on its side.
std::vector<std::vector<DiffOp>> group_hunks(std::vector<DiffOp> ops) {
  std::vector<std::vector<DiffOp>> hunks;
  if (ops.empty()) return hunks;
  if (ops.front().equal && ops.front().old_length > kContext) {
    std::size_t cut = ops.front().old_length - kContext;
    ops.front() = {true, ops.front().old_index + cut, kContext, ops.front().new_index + cut, kContext};
  }
  if (ops.back().equal && ops.back().old_length > kContext) {
    ops.back().old_length = kContext;
    ops.back().new_length = kContext;
  }
  std::vector<DiffOp> pending;
  for (const DiffOp& op : ops) {
    if (op.equal && op.old_length > 2 * kContext) {
      pending.push_back({true, op.old_index, kContext, op.new_index, kContext});
      hunks.push_back(std::move(pending));
      std::size_t cut = op.old_length - kContext;
      pending = {{true, op.old_index + cut, kContext, op.new_index + cut, kContext}};
      continue;
    }
    pending.push_back(op);
  }
  if (!(pending.empty() || (pending.size() == 1 && pending.front().equal))) hunks.push_back(std::move(pending));
  return hunks;
}

/// One side of a hunk header: "s+1" for one line, "s,0" for none (s is the line
/// before the empty range), "s+1,n" otherwise.
std::string header_range(std::size_t start, std::size_t end) {
  std::size_t count = end > start ? end - start : 0;
  if (count == 1) return std::to_string(start + 1);
  if (count == 0) return std::to_string(start) + ",0";
  return std::to_string(start + 1) + "," + std::to_string(count);
}

void append_line(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || (line.back() != '\n' && line.back() != '\r')) out += '\n';
}

}  // namespace

std::string check_report(std::string_view path, std::string_view old_text, std::string_view new_text) {
  Lines old_lines = split_lines(old_text);
  Lines new_lines = split_lines(new_text);
  std::string out;
  for (const auto& hunk : group_hunks(diff_ops(old_lines, new_lines))) {
    if (out.empty()) {
      out += "--- ";
      out += path;
      out += "\n+++ ";
      out += path;
      out += '\n';
    }
    const DiffOp& first = hunk.front();
    const DiffOp& last = hunk.back();
    out += "@@ -" + header_range(first.old_index, last.old_index + last.old_length) + " +" +
           header_range(first.new_index, last.new_index + last.new_length) + " @@\n";
    for (const DiffOp& op : hunk) {
      if (op.equal) {
        for (std::size_t i = 0; i < op.old_length; ++i) append_line(out, ' ', old_lines[op.old_index + i]);
        continue;
      }
      for (std::size_t i = 0; i < op.old_length; ++i) append_line(out, '-', old_lines[op.old_index + i]);
      for (std::size_t i = 0; i < op.new_length; ++i) append_line(out, '+', new_lines[op.new_index + i]);
    }
  }
  return out;
}

}  // namespace drux
