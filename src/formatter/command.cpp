#include "formatter/command.hpp"

#include <algorithm>

#include "cst/command_node.hpp"
#include "formatter/packing.hpp"
#include "formatter/schema_layout.hpp"

namespace drux {

namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower_name(std::string_view name) {
  if (!is_ascii(name)) return unicode_lower(name);
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

/// True when the unquoted text ends with a "$" that no backslash escapes.
bool ends_with_unescaped_dollar(std::string_view text) {
  if (text.empty() || text.back() != '$') return false;
  std::size_t backslashes = 0;
  for (std::size_t i = text.size() - 1; i > 0 && text[i - 1] == '\\'; --i) ++backslashes;
  return backslashes % 2 == 0;
}

bool is_make_variable_name(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

/// The index of the ")" that closes a make-variable reference whose "(" is at
/// `open`, or 0 when the tokens from `open` on are not `(NAME)`.
std::uint32_t make_variable_end(SyntaxNode node, std::uint32_t open, std::uint32_t end) {
  std::uint32_t i = open + 1;
  if (i < end && node.token_at(i).kind() == SyntaxKind::UNQUOTED_ARGUMENT) {
    if (!is_make_variable_name(node.token_at(i).text())) return 0;
    ++i;
  }
  if (i < end && node.token_at(i).kind() == SyntaxKind::R_PAREN) return i;
  return 0;
}

/// Collects the items of a command; see `command_items`.
class ItemCollector {
 public:
  std::vector<Item> items;

  void push_arg(std::string text) {
    items.push_back(Item{Item::Arg{std::move(text), index_, line_}});
    if (!first_arg_of_line_) first_arg_of_line_ = index_;
    last_arg_ = items.size() - 1;
    ++index_;
  }

  void collect(SyntaxNode node) {
    std::uint32_t first = node.first_token_index();
    std::uint32_t end = first + node.token_count();
    bool name_seen = false;
    for (std::uint32_t i = first; i < end; ++i) {
      SyntaxToken token = node.token_at(i);
      std::string_view text = token.text();
      switch (token.kind()) {
        case SyntaxKind::WHITESPACE: {
          auto feeds = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
          if (feeds > 0) {
            line_ += feeds;
            first_arg_of_line_.reset();
            line_start_ = true;
          } else {
            line_start_ = false;
          }
          join_ = false;
          break;
        }
        case SyntaxKind::COMMENT: {
          Item::Comment comment;
          comment.text = std::string(trim_trailing_white_space(text));
          if (!line_start_) {
            comment.first_arg_on_line = first_arg_of_line_;
            if (last_arg_) comment.after_arg = items[*last_arg_].arg().text;
            comment.trailing = true;
          }
          items.push_back(Item{std::move(comment)});
          line_start_ = false;
          join_ = false;
          break;
        }
        case SyntaxKind::L_PAREN:
          if (depth_ == 0) {
            depth_ = 1;
          } else if (std::uint32_t close = 0;
                     join_ && node.token_at(i - 1).kind() == SyntaxKind::UNQUOTED_ARGUMENT &&
                     ends_with_unescaped_dollar(node.token_at(i - 1).text()) &&
                     (close = make_variable_end(node, i, end)) != 0) {
            // `$(NAME)` touching the "$" is part of that argument for CMake.
            std::string& arg_text = items[*last_arg_].arg().text;
            for (std::uint32_t j = i; j <= close; ++j) arg_text.append(node.token_at(j).text());
            i = close;
          } else {
            push_arg("(");
            ++depth_;
            join_ = false;
          }
          line_start_ = false;
          break;
        case SyntaxKind::R_PAREN:
          if (depth_ == 1) {
            depth_ = 0;
          } else {
            if (depth_ > 0) --depth_;
            push_arg(")");
            join_ = false;
          }
          line_start_ = false;
          break;
        default:
          if (token.kind() == SyntaxKind::UNQUOTED_ARGUMENT && !name_seen) {
            name_seen = true;
          } else if (join_) {
            items[*last_arg_].arg().text.append(text);
            join_ = true;
          } else {
            push_arg(std::string(text));
            join_ = true;
          }
          line_start_ = false;
          break;
      }
    }
  }

 private:
  std::uint64_t index_ = 0;
  std::optional<std::uint64_t> first_arg_of_line_;
  std::uint64_t line_ = 0;
  std::uint64_t depth_ = 0;
  bool join_ = false;
  bool line_start_ = true;
  std::optional<std::size_t> last_arg_;
};

bool contains(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

void append_lines(LayoutLines& out, LayoutLines lines) {
  out.insert(out.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

}  // namespace

std::string name_paren_gap(std::string_view name, std::optional<SyntaxToken> after_name) {
  static constexpr std::string_view kSpaced[] = {"if",      "elseif",     "else",  "endif",    "foreach",
                                                 "endforeach", "while", "endwhile", "block", "endblock"};
  std::string lower = lower_name(name);
  for (std::string_view word : kSpaced)
    if (lower == word) return " ";
  if (after_name && after_name->kind() == SyntaxKind::WHITESPACE) return std::string(after_name->text());
  return "";
}

std::vector<Item> command_items(SyntaxNode node) {
  ItemCollector collector;
  collector.collect(node);
  return std::move(collector.items);
}

std::optional<std::string> take_comment_after_paren(std::vector<Item>& items) {
  if (items.empty() || !items.front().is_comment()) return std::nullopt;
  Item::Comment& comment = items.front().comment();
  if (!comment.trailing || comment.first_arg_on_line) return std::nullopt;
  std::string text = std::move(comment.text);
  items.erase(items.begin());
  return text;
}

std::string one_line_text(std::string_view name, std::string_view gap, const std::vector<Item>& items) {
  // The arguments are joined on their own, so that the first one follows "(" directly.
  std::string arguments;
  for (const Item& item : items) append_value(arguments, item.text());
  std::string text;
  text.reserve(name.size() + gap.size() + arguments.size() + 2);
  text.append(name).append(gap).push_back('(');
  text.append(arguments).push_back(')');
  return text;
}

void move_trailing_comments(std::vector<Item>& items, const FunctionSchema& schema, std::uint64_t width) {
  std::vector<bool> moved(items.size(), false);
  bool any_moved = false;
  std::optional<std::uint64_t> last_arg_index;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is_comment()) {
      last_arg_index = items[i].arg().index;
      continue;
    }
    const Item::Comment& comment = items[i].comment();
    if (!comment.trailing || !comment.first_arg_on_line || !comment.after_arg) continue;
    if (!last_arg_index || *last_arg_index == *comment.first_arg_on_line) continue;
    if (!contains(schema.options, *comment.after_arg)) continue;
    std::optional<std::uint64_t> source_line;
    for (const Item& item : items)
      if (!item.is_comment() && item.arg().index == *comment.first_arg_on_line) source_line = item.arg().line;
    std::uint64_t length = 0;
    std::uint64_t count = 0;
    for (const Item& item : items) {
      if (item.is_comment() || item.arg().line != source_line) continue;
      length += item.arg().text.size();
      ++count;
    }
    if (count > 0) length += count - 1;
    if (length + 2 + comment.text.size() > width) {
      moved[i] = true;
      any_moved = true;
    }
  }
  if (!any_moved) return;

  std::vector<Item> kept;
  std::vector<std::pair<std::uint64_t, Item>> moved_comments;  // target index, comment
  kept.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!moved[i]) {
      kept.push_back(std::move(items[i]));
      continue;
    }
    Item::Comment comment;
    comment.text = std::move(items[i].comment().text);
    moved_comments.emplace_back(*items[i].comment().first_arg_on_line, Item{std::move(comment)});
  }
  std::vector<Item> result;
  result.reserve(items.size());
  for (Item& item : kept) {
    if (!item.is_comment()) {
      for (auto& [target, comment] : moved_comments)
        if (target == item.arg().index) result.push_back(std::move(comment));
    }
    result.push_back(std::move(item));
  }
  items = std::move(result);
}

std::vector<ArgItem> layout_schema_items(const std::vector<Item>& items) {
  std::vector<ArgItem> out;
  out.reserve(items.size());
  for (const Item& item : items) {
    if (item.is_comment()) {
      out.push_back(ArgItem{std::nullopt, item.comment().text, true, item.comment().trailing});
    } else {
      out.push_back(ArgItem{item.arg().line, item.arg().text, false, false});
    }
  }
  return out;
}

bool is_keyword(std::string_view word) {
  if (word.size() < 3 || word == "YES" || word == "OFF" || word == "TRUE" || word == "FALSE") return false;
  if (word.front() < 'A' || word.front() > 'Z') return false;
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

LayoutLines layout_without_schema(std::int64_t threshold, const std::vector<Item>& items, std::uint64_t width) {
  LayoutLines out;
  std::optional<std::string_view> keyword;
  std::vector<ArgItem> values;
  auto flush = [&] {
    if (keyword && values.size() == 1) {
      std::string line(*keyword);
      line.push_back(' ');
      line.append(values.front().text);
      out.push_back(LayoutLine{std::move(line), 0, false});
    } else {
      std::span<const std::string_view> header;
      if (keyword) header = std::span<const std::string_view>(&*keyword, 1);
      append_lines(out, pack_value_items(threshold, 0, header, values, width, ListType::packed(), 0));
    }
    values.clear();
  };
  for (const Item& item : items) {
    if (item.is_comment()) {
      flush();
      const Item::Comment& comment = item.comment();
      push_comment(out, 0, comment.text, comment.trailing, width);
      keyword.reset();
    } else if (is_keyword(item.arg().text)) {
      flush();
      keyword = item.arg().text;
    } else {
      values.push_back(ArgItem{item.arg().line, item.arg().text, false, false});
    }
  }
  flush();
  return out;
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
  // stands, so that no token is lost or moved.
  if (!name_token || name_token->index() != first || !has_paren) {
    for (std::uint32_t i = first; i < end; ++i) f.emit_token(node.token_at(i));
    return;
  }

  std::string_view name = name_token->text();
  std::optional<SyntaxToken> after_name;
  if (first + 1 < end) after_name = node.token_at(first + 1);
  std::string gap = name_paren_gap(name, after_name);
  std::vector<Item> items = command_items(node);
  std::optional<std::string> comment_after_paren = take_comment_after_paren(items);

  std::string block = f.block_indentation();
  bool has_comment = comment_after_paren.has_value() ||
                     std::any_of(items.begin(), items.end(), [](const Item& item) { return item.is_comment(); });
  if (!has_comment) {
    std::string line = one_line_text(name, gap, items);
    if (block.size() + line.size() <= f.line_width) {
      if (f.at_line_start) {
        f.output.append(block);
        f.at_line_start = false;
      }
      f.output.append(line);
      return;
    }
  }

  std::string unit = f.indentation_unit();
  std::string argument_indentation = block + unit;
  std::string deep_indentation = argument_indentation + unit;
  std::uint64_t width = f.line_width > argument_indentation.size() ? f.line_width - argument_indentation.size() : 0;
  const FunctionSchema* schema = f.registry ? f.registry->get(name) : nullptr;

  LayoutLines lines;
  if (schema) {
    std::uint64_t first_line_width = width;
    if (schema->no_break_first_argument) {
      std::uint64_t taken = name.size() + gap.size() + 1;
      first_line_width = f.line_width > taken ? f.line_width - taken : 0;
    }
    move_trailing_comments(items, *schema, width);
    lines = layout_schema_args(f.source_vertical_list_threshold, layout_schema_items(items), *schema, width,
                               first_line_width, 0);
  } else {
    lines = layout_without_schema(f.source_vertical_list_threshold, items, width);
  }

  std::string& out = f.output;
  if (f.at_line_start) {
    out.append(block);
    f.at_line_start = false;
  }
  out.append(name).append(gap).push_back('(');
  if (comment_after_paren) out.append("  ").append(*comment_after_paren);
  if (lines.empty()) {
    if (comment_after_paren) out.append("\n").append(block);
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
    f.push_layout_indent(lines[i].indent, argument_indentation, deep_indentation);
    out.append(lines[i].text);
  }
  if (first_on_paren_line && lines.size() == 1 && lines.front().indent == 0 && !lines.front().has_comment) {
    std::size_t line_start = out.rfind('\n');
    std::size_t current = line_start == std::string::npos ? out.size() : out.size() - line_start - 1;
    if (current < f.line_width) {
      out.push_back(')');
      return;
    }
  }
  out.push_back('\n');
  out.append(block).push_back(')');
}

}  // namespace drux
