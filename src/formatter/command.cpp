#include "formatter/command.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "cst/command_node.hpp"
#include "formatter/items.hpp"
#include "formatter/keyword_rule.hpp"
#include "formatter/schema_layout.hpp"
#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

namespace {

/// The text between the name and "(": one space for the block commands (if, else,
/// foreach, while, block and their closers, after Unicode lower-casing), otherwise the
/// whitespace token after the name as written (a view into the tree), or nothing.
std::string_view name_paren_gap(std::string_view name, std::optional<SyntaxToken> after_name) {
  static constexpr std::string_view kSpaced[] = {"if",         "elseif", "else",     "endif", "foreach",
                                                 "endforeach", "while",  "endwhile", "block", "endblock"};
  char buffer[kLowerBufferSize];
  std::string fallback;
  std::string_view lower = lower_into(name, buffer, fallback);
  for (std::string_view word : kSpaced)
    if (lower == word) return " ";
  if (after_name && after_name->kind() == SyntaxKind::WHITESPACE) return after_name->text();
  return "";
}

/// Appends the command on one line to `out`: name, gap, "(", the item texts joined by
/// `append_value` (starting from the empty text), and ")".
void append_one_line(std::string& out, std::string_view name, std::string_view gap, const std::vector<Item>& items) {
  out.append(name).append(gap).push_back('(');
  // The first argument follows "(" directly. After it, `append_value` sees the same
  // ending as on the arguments joined alone: a lone "(" argument reads as a nested "("
  // item there, and after the command's "(" too.
  std::size_t arguments_start = out.size();
  for (const Item& item : items) {
    if (out.size() == arguments_start) {
      out.append(item.text);
    } else {
      append_value(out, item.text);
    }
  }
  out.push_back(')');
}

/// True when the command that `append_one_line` writes fits the line width of `f`
/// after its block indentation, which counts even when the command does not begin
/// its line.
bool fits_on_one_line(const Formatter& f, std::string_view name, std::string_view gap, const std::vector<Item>& items) {
  std::uint64_t line_width = f.settings.line_width;
  std::uint64_t indentation = f.block_indentation_size();
  auto fits = [&](std::uint64_t length) { return length <= line_width && indentation <= line_width - length; };
  // `append_value` puts 0 or 1 byte between two arguments, so the text is at least
  // `shortest` long and at most one byte per argument after the first longer. Only
  // between the two does the text itself tell.
  std::uint64_t shortest = name.size() + gap.size() + 2;
  for (const Item& item : items) shortest += item.text.size();
  std::uint64_t longest = shortest + (items.empty() ? 0 : items.size() - 1);
  if (fits(longest)) return true;
  if (!fits(shortest)) return false;
  std::string line;
  append_one_line(line, name, gap, items);
  return fits(line.size());
}

/// Moves each trailing comment that follows an option of `schema` on a source line that
/// holds at least two arguments before it and does not fit `width` with it: it goes
/// on its own line before that line's first argument.
void move_trailing_comments(std::vector<Item>& items, const FunctionSchema& schema, std::uint64_t width) {
  std::vector<bool> moved;  // allocated at the first comment that moves
  std::optional<std::uint64_t> last_arg_index;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is_comment) {
      last_arg_index = items[i].index;
      continue;
    }
    const Item& comment = items[i];
    if (!comment.trailing || !comment.first_arg_on_line || !comment.after_arg) continue;
    if (!last_arg_index || *last_arg_index == *comment.first_arg_on_line) continue;
    if (!contains(schema.options, *comment.after_arg)) continue;
    std::optional<std::uint64_t> source_line;
    for (const Item& item : items)
      if (!item.is_comment && item.index == *comment.first_arg_on_line) source_line = item.line;
    std::uint64_t length = 0;
    std::uint64_t count = 0;
    for (const Item& item : items) {
      if (item.is_comment || item.line != source_line) continue;
      length += item.text.size();
      ++count;
    }
    if (count > 0) length += count - 1;
    if (length + 2 + comment.text.size() > width) {
      if (moved.empty()) moved.assign(items.size(), false);
      moved[i] = true;
    }
  }
  if (moved.empty()) return;

  std::vector<Item> kept;
  std::vector<std::pair<std::uint64_t, Item>> moved_comments;  // target index, comment
  kept.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!moved[i]) {
      kept.push_back(items[i]);
      continue;
    }
    moved_comments.emplace_back(*items[i].first_arg_on_line, Item{.text = items[i].text, .is_comment = true});
  }
  std::vector<Item> result;
  result.reserve(items.size());
  for (const Item& item : kept) {
    if (!item.is_comment) {
      for (const auto& [target, comment] : moved_comments)
        if (target == item.index) result.push_back(comment);
    }
    result.push_back(item);
  }
  items = std::move(result);
}

/// The layout lines of the arguments of a command written on several lines: by its
/// schema, or without one by the keyword rule.
LayoutLines argument_lines(const Formatter& f, std::string_view name, std::string_view gap,
                           const FunctionSchema* schema, std::vector<Item> items) {
  std::uint64_t line_width = f.settings.line_width;
  std::uint64_t argument_indentation = f.argument_indentation_size();
  std::uint64_t width = line_width > argument_indentation ? line_width - argument_indentation : 0;
  std::int64_t threshold = f.settings.source_vertical_list_threshold;
  if (!schema) return layout_without_schema(threshold, items, width);
  std::uint64_t first_line_width = width;
  if (schema->no_break_first_argument) {
    // The first line follows "(": its room counts from the start of the name.
    std::uint64_t taken = name.size() + gap.size() + 1;
    first_line_width = line_width > taken ? line_width - taken : 0;
  }
  move_trailing_comments(items, *schema, width);
  return layout_schema_args(threshold, items, *schema, width, first_line_width, 0);
}

}  // namespace

CommandLayout layout_command(const Formatter& f, const CommandNode& command) {
  CommandLayout layout;
  SyntaxNode node = command.syntax();
  std::optional<SyntaxToken> name_token = command.name();
  CommandNode::Pieces pieces = command.args_with_trivia();
  std::uint32_t first = node.first_token_index();
  bool name_first = name_token && name_token->index() == first;
  bool has_paren = std::any_of(pieces.begin(), pieces.end(), [](CommandNode::Piece p) { return p.own_paren; });
  // A stray token in the place of the name, or a name without "(", is written as it
  // stands, so that no token is lost or moved.
  if (!name_first || !has_paren) return layout;

  // The name is the first token, so the first piece follows it.
  std::string_view name = name_token->text();
  std::string_view gap = name_paren_gap(name, (*pieces.begin()).token);
  std::vector<Item> items = command_items(command);
  std::optional<std::string_view> comment_after_paren = take_comment_after_paren(items);

  layout.name = name;
  layout.gap = gap;
  bool has_comment = comment_after_paren.has_value() ||
                     std::any_of(items.begin(), items.end(), [](const Item& item) { return item.is_comment; });
  if (!has_comment && fits_on_one_line(f, name, gap, items)) {
    layout.form = CommandLayout::Form::one_line;
    layout.items = std::move(items);
    return layout;
  }

  const FunctionSchema* schema = f.registry ? f.registry->get(name) : nullptr;
  layout.form = CommandLayout::Form::lines;
  layout.comment_after_paren = comment_after_paren;
  layout.lines = argument_lines(f, name, gap, schema, std::move(items));
  const LayoutLines& lines = layout.lines;
  layout.first_line_after_paren = schema && schema->no_break_first_argument && !comment_after_paren && !lines.empty() &&
                                  !lines.front().text.starts_with('#');
  layout.close_after_first_line =
      layout.first_line_after_paren && lines.size() == 1 && lines.front().indent == 0 && !lines.front().has_comment;
  return layout;
}

void write_command(Formatter& f, const CommandNode& command, const CommandLayout& layout) {
  if (layout.form == CommandLayout::Form::as_written) {
    SyntaxNode node = command.syntax();
    for (std::size_t i = 0; i < node.child_count(); ++i) f.emit_token(node.child(i).as_token());
    return;
  }
  std::string& out = f.output;
  if (f.at_line_start) {
    f.push_block_indentation();
    f.at_line_start = false;
  }
  if (layout.form == CommandLayout::Form::one_line) {
    append_one_line(out, layout.name, layout.gap, layout.items);
    return;
  }

  const LayoutLines& lines = layout.lines;
  out.append(layout.name).append(layout.gap).push_back('(');
  if (layout.comment_after_paren) out.append("  ").append(*layout.comment_after_paren);
  if (lines.empty()) {
    if (layout.comment_after_paren) {
      out.push_back('\n');
      f.push_block_indentation();
    }
    out.push_back(')');
    return;
  }
  std::size_t next = 0;
  if (layout.first_line_after_paren) {
    out.append(lines.front().text);
    next = 1;
  }
  for (std::size_t i = next; i < lines.size(); ++i) {
    out.push_back('\n');
    f.push_layout_indent(lines[i].indent);
    out.append(lines[i].text);
  }
  if (layout.close_after_first_line) {
    // The output line that ")" would end: everything after the last line feed, the
    // text before the command on its line included.
    std::size_t line_start = out.rfind('\n');
    std::size_t current = line_start == std::string::npos ? out.size() : out.size() - line_start - 1;
    if (current < f.settings.line_width) {
      out.push_back(')');
      return;
    }
  }
  out.push_back('\n');
  f.push_block_indentation();
  out.push_back(')');
}

void format_command(Formatter& f, const CommandNode& command) { write_command(f, command, layout_command(f, command)); }

}  // namespace drux
