#include "formatter/items.hpp"

#include <algorithm>

namespace drux {

namespace {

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

/// `text` followed by `next`, which starts where `text` ends in the source.
std::string_view extend(std::string_view text, std::string_view next) {
  return std::string_view(text.data(), static_cast<std::size_t>(next.data() + next.size() - text.data()));
}

/// Collects the items of a command; see `command_items`.
class ItemCollector {
 public:
  std::vector<Item> items;

  void push_arg(std::string_view text) {
    items.push_back(Item{.text = text, .line = line_, .index = index_});
    if (!first_arg_of_line_) first_arg_of_line_ = index_;
    last_arg_ = items.size() - 1;
    ++index_;
  }

  void collect(SyntaxNode node) {
    std::uint32_t first = node.first_token_index();
    std::uint32_t end = first + node.token_count();
    items.reserve(node.token_count());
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
          Item comment{.text = trim_trailing_white_space(text), .is_comment = true};
          if (!line_start_) {
            comment.trailing = true;
            comment.first_arg_on_line = first_arg_of_line_;
            if (last_arg_) comment.after_arg = items[*last_arg_].text;
          }
          items.push_back(comment);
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
            std::string_view& arg_text = items[*last_arg_].text;
            arg_text = extend(arg_text, node.token_at(close).text());
            i = close;
          } else {
            push_arg(text);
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
            push_arg(text);
            join_ = false;
          }
          line_start_ = false;
          break;
        default:
          if (token.kind() == SyntaxKind::UNQUOTED_ARGUMENT && !name_seen) {
            name_seen = true;
          } else if (join_) {
            std::string_view& arg_text = items[*last_arg_].text;
            arg_text = extend(arg_text, text);
            join_ = true;
          } else {
            push_arg(text);
            join_ = true;
          }
          line_start_ = false;
          break;
      }
    }
    close_nested_parens();
  }

 private:
  /// When the end of the input leaves nested "(" open, gives each its ")" right after
  /// the last argument, so that the command's own ")" closes the command. Comments
  /// after that argument then follow the added ")", as they do when the text is read
  /// again.
  void close_nested_parens() {
    if (depth_ <= 1 || !last_arg_) return;
    std::size_t missing = depth_ - 1;
    const Item last = items[*last_arg_];
    std::size_t at = *last_arg_ + 1;
    // Only comments follow the last argument.
    for (std::size_t i = at; i < items.size(); ++i) {
      std::optional<std::string_view>& after_arg = items[i].after_arg;
      if (after_arg) after_arg = ")";
    }
    std::vector<Item> closers(missing, Item{.text = ")", .line = last.line});
    for (std::size_t k = 0; k < missing; ++k) closers[k].index = last.index + 1 + k;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), closers.begin(), closers.end());
    depth_ = 1;
  }

  std::uint64_t index_ = 0;
  std::optional<std::uint64_t> first_arg_of_line_;
  std::uint64_t line_ = 0;
  std::uint64_t depth_ = 0;
  bool join_ = false;
  bool line_start_ = true;
  std::optional<std::size_t> last_arg_;
};

}  // namespace

std::vector<Item> command_items(SyntaxNode node) {
  ItemCollector collector;
  collector.collect(node);
  return std::move(collector.items);
}

std::optional<std::string_view> take_comment_after_paren(std::vector<Item>& items) {
  if (items.empty() || !items.front().is_comment) return std::nullopt;
  const Item& comment = items.front();
  if (!comment.trailing || comment.first_arg_on_line) return std::nullopt;
  std::string_view text = comment.text;
  items.erase(items.begin());
  return text;
}

}  // namespace drux
