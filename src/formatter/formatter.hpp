#pragma once
/// The formatter: lays out one parsed file by the command schemas of a registry.
/// It reads the tree and never changes it; every byte of its output is built from
/// the tree's tokens and the layout rules. No input is rejected: malformed text
/// (ERROR tokens, unclosed parentheses, stray tokens) is carried into the output.
///
/// The stages, each callable alone: the tree walk and the token rule (this record),
/// `format_command` (command.hpp) with the collection of items (items.hpp),
/// `layout_schema_args` (schema_layout.hpp), the keyword rule for commands without a
/// schema (keyword_rule.hpp), the packing of value lists (packing.hpp) and
/// command-line grouping (command_argv.hpp), all working on the records of layout.hpp.

#include <cstdint>
#include <string>
#include <string_view>

#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

enum class IndentStyle { space, tab };

/// The state of one formatting run over one file.
struct Formatter {
  /// The schemas that commands are laid out by. Not owned: it must outlive the run.
  /// May be null, which behaves as an empty registry.
  const SchemaRegistry* registry = nullptr;
  /// The text written so far; only ever appended to.
  std::string output;
  std::uint64_t indent_width = 4;
  std::uint64_t line_width = 100;
  std::int64_t source_vertical_list_threshold = 3;
  IndentStyle indent_style = IndentStyle::space;
  /// The next text written begins an output line and gets the block indentation first.
  bool at_line_start = true;

  /// Formats the file whose ROOT node is `root` and returns the whole text.
  std::string format(SyntaxNode root) &&;

  /// Walks one node: commands go to `format_command`, tokens to `emit_token`.
  void visit_node(SyntaxNode node);

  /// Writes one token that stands outside a laid-out command: whitespace holding a
  /// line break keeps only its line breaks; any other token gets the block indentation
  /// first when it begins a line.
  void emit_token(SyntaxToken token);

  /// The number of blocks open at the current point of the walk.
  std::uint64_t block_depth() const { return block_depth_; }
  /// Sets the block depth and rebuilds the indentation texts below from the settings.
  /// `format` rebuilds them at its start, so settings changed before it take effect.
  void set_block_depth(std::uint64_t depth);

  /// One indentation unit: `indent_width` spaces, or one tab.
  const std::string& indentation_unit() const { return unit_; }
  /// The indentation unit repeated `block_depth` times.
  const std::string& block_indentation() const { return block_; }
  /// The indentation of a command's arguments: the block indentation and one unit.
  const std::string& argument_indentation() const { return argument_; }
  /// The block indentation and two units.
  const std::string& deep_indentation() const { return deep_; }

  /// Appends the indentation of a layout line of `level`: the block indentation
  /// followed by level + 1 units.
  void push_layout_indent(std::uint64_t level, std::string_view argument_indentation,
                          std::string_view deep_indentation);

 private:
  std::uint64_t block_depth_ = 0;
  // Built once per change of depth, since every command needs them.
  std::string unit_ = "    ";
  std::string block_;
  std::string argument_ = "    ";
  std::string deep_ = "        ";
};

/// True for "else" and "elseif" in any ASCII letter case.
bool is_block_mid(std::string_view name);

}  // namespace drux
