#pragma once
/// The formatter: lays out one parsed file by the command schemas of a registry.
/// It reads the tree and never changes it; every byte of its output is built from
/// the tree's tokens and the layout rules. Malformed text (ERROR tokens, stray tokens,
/// stray parentheses) is carried into the output. A text whose last command the end
/// of the input leaves open (`unclosed_command`) is not laid out: closing it would
/// make every line after it one of its arguments. Callers refuse such a text first.
/// The layout writes line feeds alone; a file whose every line feed follows a carriage
/// return is formatted as its LF twin by `format_file` (line_ends.hpp).
///
/// The entry point is `format_tree`: a tree, a registry and the layout settings
/// (layout_settings.hpp) in, the formatted text out. The stages, each callable alone:
/// the tree walk and the token rule (this record), `format_command` (command.hpp:
/// `layout_command` decides how a command is written, `write_command` writes it)
/// with the collection of items (items.hpp), `layout_schema_args`
/// (schema_layout.hpp), the keyword rule for commands without a schema
/// (keyword_rule.hpp), the packing of value lists (packing.hpp) and command-line
/// grouping (command_argv.hpp), all working on the records of layout.hpp.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/layout_settings.hpp"
#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

/// The state of one formatting pass over one file.
struct Formatter {
  /// A formatter with no schemas and the default settings.
  Formatter() = default;
  /// A formatter that lays commands out by the schemas of `registry`, which must
  /// outlive it, with `settings`.
  Formatter(const SchemaRegistry& registry, const LayoutSettings& settings) : registry(&registry), settings(settings) {}

  /// The schemas that commands are laid out by. Not owned. May be null, which
  /// behaves as an empty registry.
  const SchemaRegistry* registry = nullptr;
  LayoutSettings settings;
  /// The text written so far; only ever appended to.
  std::string output;
  /// The next text written begins an output line and gets the block indentation first.
  bool at_line_start = true;
  /// The number of blocks open at the current point of the walk; the walk changes it
  /// at the commands that open and close blocks.
  std::uint64_t block_depth = 0;

  /// Formats the file whose ROOT node is `root`, which has no unclosed command, in one
  /// pass and returns the whole text. The lines that the layout writes end in a line
  /// feed alone. `format_tree` repeats it until the text stays as it is.
  std::string format(SyntaxNode root) &&;

  /// Walks one node: commands go to `format_command`, tokens to `emit_token`.
  void visit_node(SyntaxNode node);

  /// Writes one token that stands outside a laid-out command: whitespace holding a
  /// line break keeps only its line breaks; any other token gets the block indentation
  /// first when it begins a line.
  void emit_token(SyntaxToken token);

  /// The byte length of `units` indentation units (`indent_width` spaces each, or
  /// one tab each), at most the largest count: a setting may ask for more
  /// indentation than any text can hold, and only the lines that need it fail.
  std::uint64_t indentation_size(std::uint64_t units) const;
  /// The byte length of the block indentation: `block_depth` units.
  std::uint64_t block_indentation_size() const { return indentation_size(block_depth); }
  /// The byte length of a command's argument indentation: the block indentation and
  /// one unit.
  std::uint64_t argument_indentation_size() const { return indentation_size(block_depth + 1); }

  /// Appends the block indentation to `output`.
  void push_block_indentation() { push_indentation(block_depth); }
  /// Appends the indentation of a layout line of `level`: the block indentation
  /// followed by level + 1 units.
  void push_layout_indent(std::uint64_t level) { push_indentation(block_depth + level + 1); }

 private:
  friend std::string format_tree(SyntaxNode root, const SchemaRegistry& registry, const LayoutSettings& settings,
                                 bool* settled);

  /// A command whose text holds a line feed: where `visit_node` wrote it in `output`,
  /// and the block depth and line state that it was written in.
  struct WrittenCommand {
    std::size_t start = 0;
    std::size_t end = 0;
    std::uint64_t block_depth = 0;
    bool at_line_start = false;
  };

  /// True when the command that a pass wrote at `command` in `output` is written the
  /// same when its text is read and formatted again in the same state, by a
  /// formatter with the registry and settings of `base`.
  static bool formats_to_itself(const Formatter& base, std::string_view output, const WrittenCommand& command);

  /// Appends `units` indentation units to `output`. Indentation is written only
  /// where a line needs it, so that a setting that no line uses cannot exhaust
  /// memory; a length that no text can hold throws std::length_error, like any
  /// other allocation that fails.
  void push_indentation(std::uint64_t units);

  /// When set, `visit_node` notes here every command whose text holds a line feed.
  std::vector<WrittenCommand>* written_commands_ = nullptr;
};

/// The most passes that `format_tree` makes over one text.
inline constexpr int kMaxFormatPasses = 8;

/// The formatted text of the file whose ROOT node is `root`, its commands laid out by
/// the schemas of `registry` with `settings`. It formats the file, then the output
/// again, and so on, until a pass returns its input unchanged or kMaxFormatPasses
/// passes have run, and returns the last pass's text. Some layout rules read where
/// the source breaks its lines (the vertical-list rule, the comment rules), so one
/// pass can write lines that the next pass lays out differently; repeating makes the
/// result a text that formatting leaves as it stands. A text that is already
/// formatted costs one pass; when only the commands that the first pass wrote over
/// several lines could change, and each of them formats to itself, the first pass's
/// text is the result without a second pass over the whole text.
///
/// The text is formatted as it stands, and the layout writes line feeds alone; a
/// file's line ends are `format_file`'s (line_ends.hpp).
///
/// A file with an unclosed command is not meant to be formatted: its text comes back
/// as it stands.
///
/// When `settled` is given, it is set to whether one more pass keeps the result as
/// far as the passes made tell: false only when the last of kMaxFormatPasses passes
/// still changed its input.
std::string format_tree(SyntaxNode root, const SchemaRegistry& registry, const LayoutSettings& settings,
                        bool* settled = nullptr);

/// True for "else" and "elseif" in any ASCII letter case.
bool is_block_mid(std::string_view name);

}  // namespace drux
