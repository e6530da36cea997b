#pragma once
/// The formatter: lays out one parsed file by the command schemas of a registry.
/// It reads the tree and never changes it; every byte of its output is built from
/// the tree's tokens and the layout rules.

#include <cstdint>
#include <string>

#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

enum class IndentStyle { space, tab };

/// The state of one formatting run over one file.
struct Formatter {
  /// The schemas that commands are laid out by. Not owned: it must outlive the run.
  const SchemaRegistry* registry = nullptr;
  std::string output;
  std::uint64_t indent_width = 4;
  std::uint64_t line_width = 100;
  std::int64_t source_vertical_list_threshold = 3;
  IndentStyle indent_style = IndentStyle::space;
  std::uint64_t block_depth = 0;
  bool at_line_start = true;

  /// Formats the file whose ROOT node is `root` and returns the whole text.
  std::string format(SyntaxNode root) &&;
};

}  // namespace drux
