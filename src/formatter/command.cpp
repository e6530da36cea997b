#include "formatter/command.hpp"

#include <algorithm>

#include "cst/command_node.hpp"
#include "formatter/items.hpp"
#include "formatter/keyword_rule.hpp"
#include "formatter/schema_layout.hpp"

namespace drux {

namespace {

/// True when `text` starts with a bracket opening ("[", "=" characters, "[") and ends
/// with its closing bracket after it. The lexer ends a bracket at its first closing
/// bracket, or at the end of the input when there is none.
bool is_closed_bracket(std::string_view text) {
  std::size_t equals = 0;
  while (1 + equals < text.size() && text[1 + equals] == '=') ++equals;
  std::size_t delimiter = equals + 2;
  if (text.size() < 2 * delimiter) return false;
  std::string_view close = text.substr(text.size() - delimiter);
  return close.front() == ']' && close.back() == ']' &&
         close.find_first_not_of('=', 1) == delimiter - 1;
}

/// True when the end of the input cuts `token` off: a bracket argument or bracket
/// comment without its closing bracket, a quoted argument without its closing quote,
/// or a backslash that is the last character of the input. Such a token can only be
/// the last one of the input.
bool is_cut_off(SyntaxToken token) {
  std::string_view text = token.text();
  switch (token.kind()) {
    case SyntaxKind::BRACKET_ARGUMENT:
      return !is_closed_bracket(text);
    case SyntaxKind::COMMENT: {
      // A bracket comment is "#" followed by a bracket opening; anything else after
      // "#" makes a line comment, which a line break or the end of the input ends.
      std::size_t equals = text.find_first_not_of('=', 2);
      bool bracket = text.starts_with("#[") && equals != std::string_view::npos && text[equals] == '[';
      return bracket && !is_closed_bracket(text.substr(1));
    }
    case SyntaxKind::ERROR:
      return text.starts_with('"') || text == "\\";
    default:
      return false;
  }
}

}  // namespace

std::string_view name_paren_gap(std::string_view name, std::optional<SyntaxToken> after_name) {
  static constexpr std::string_view kSpaced[] = {"if",      "elseif",     "else",  "endif",    "foreach",
                                                 "endforeach", "while", "endwhile", "block", "endblock"};
  char buffer[kLowerBufferSize];
  std::string fallback;
  std::string_view lower = lower_into(name, buffer, fallback);
  for (std::string_view word : kSpaced)
    if (lower == word) return " ";
  if (after_name && after_name->kind() == SyntaxKind::WHITESPACE) return after_name->text();
  return "";
}

void append_one_line(std::string& out, std::string_view name, std::string_view gap,
                     const std::vector<Item>& items) {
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
      kept.push_back(std::move(items[i]));
      continue;
    }
    moved_comments.emplace_back(*items[i].first_arg_on_line, Item{.text = items[i].text, .is_comment = true});
  }
  std::vector<Item> result;
  result.reserve(items.size());
  for (Item& item : kept) {
    if (!item.is_comment) {
      for (auto& [target, comment] : moved_comments)
        if (target == item.index) result.push_back(std::move(comment));
    }
    result.push_back(std::move(item));
  }
  items = std::move(result);
}

void format_command(Formatter& f, SyntaxNode node) {
  std::uint32_t first = node.first_token_index();
  std::uint32_t end = first + node.token_count();
  std::optional<CommandNode> command = CommandNode::cast(node);
  std::optional<SyntaxToken> name_token = command ? command->name() : std::nullopt;
  bool has_paren = false;
  for (std::uint32_t i = first; i < end && !has_paren; ++i)
    has_paren = node.token_at(i).kind() == SyntaxKind::L_PAREN;
  // A stray token in the place of the name, or a name without "(", is written as it
  // stands, so that no token is lost or moved. So is a command that the end of the
  // input cuts off inside its last token: a ")" added after that token would fall
  // inside it or be escaped by it.
  if (!name_token || name_token->index() != first || !has_paren || is_cut_off(node.token_at(end - 1))) {
    for (std::uint32_t i = first; i < end; ++i) f.emit_token(node.token_at(i));
    return;
  }

  std::string_view name = name_token->text();
  std::optional<SyntaxToken> after_name;
  if (first + 1 < end) after_name = node.token_at(first + 1);
  std::string_view gap = name_paren_gap(name, after_name);
  std::vector<Item> items = command_items(*command);
  std::optional<std::string_view> comment_after_paren = take_comment_after_paren(items);

  // Both forms start with the block indentation when the command begins a line.
  std::string& out = f.output;
  if (f.at_line_start) {
    f.push_block_indentation();
    f.at_line_start = false;
  }
  bool has_comment = comment_after_paren.has_value() ||
                     std::any_of(items.begin(), items.end(), [](const Item& item) { return item.is_comment; });
  if (!has_comment) {
    // Written in place and taken back when it does not fit.
    std::size_t start = out.size();
    append_one_line(out, name, gap, items);
    std::uint64_t length = out.size() - start;
    if (length <= f.settings.line_width && f.block_indentation_size() <= f.settings.line_width - length) return;
    out.resize(start);
  }

  std::uint64_t argument_indentation = f.argument_indentation_size();
  std::uint64_t width = f.settings.line_width > argument_indentation ? f.settings.line_width - argument_indentation : 0;
  const FunctionSchema* schema = f.registry ? f.registry->get(name) : nullptr;

  LayoutLines lines;
  if (schema) {
    std::uint64_t first_line_width = width;
    if (schema->no_break_first_argument) {
      std::uint64_t taken = name.size() + gap.size() + 1;
      first_line_width = f.settings.line_width > taken ? f.settings.line_width - taken : 0;
    }
    move_trailing_comments(items, *schema, width);
    lines = layout_schema_args(f.settings.source_vertical_list_threshold, items, *schema, width,
                               first_line_width, 0);
  } else {
    lines = layout_without_schema(f.settings.source_vertical_list_threshold, items, width);
  }

  out.append(name).append(gap).push_back('(');
  if (comment_after_paren) out.append("  ").append(*comment_after_paren);
  if (lines.empty()) {
    if (comment_after_paren) {
      out.push_back('\n');
      f.push_block_indentation();
    }
    out.push_back(')');
    return;
  }
  bool first_on_paren_line = schema && schema->no_break_first_argument && !comment_after_paren &&
                             !lines.front().text.starts_with('#');
  std::size_t next = 0;
  if (first_on_paren_line) {
    out.append(lines.front().text);
    next = 1;
  }
  for (std::size_t i = next; i < lines.size(); ++i) {
    out.push_back('\n');
    f.push_layout_indent(lines[i].indent);
    out.append(lines[i].text);
  }
  if (first_on_paren_line && lines.size() == 1 && lines.front().indent == 0 && !lines.front().has_comment) {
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

}  // namespace drux
