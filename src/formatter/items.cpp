#include "formatter/items.hpp"

#include <algorithm>
#include <iterator>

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

using PieceIterator = CommandNode::Pieces::iterator;

/// The ")" that closes a make-variable reference whose "(" is at `open`, or nothing
/// when the pieces from `open` up to `end` are not `(NAME)` or `()`.
std::optional<PieceIterator> make_variable_end(PieceIterator open, PieceIterator end) {
  PieceIterator i = std::next(open);
  if (i != end && (*i).token.kind() == SyntaxKind::UNQUOTED_ARGUMENT) {
    if (!is_make_variable_name((*i).token.text())) return std::nullopt;
    ++i;
  }
  if (i != end && (*i).token.kind() == SyntaxKind::R_PAREN) return i;
  return std::nullopt;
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

  void collect(const CommandNode& command) {
    CommandNode::Pieces pieces = command.args_with_trivia();
    items.reserve(command.syntax().token_count());
    for (PieceIterator i = pieces.begin(); i != pieces.end(); ++i) {
      auto [token, own_paren] = *i;
      std::string_view text = token.text();
      if (own_paren) {
        line_start_ = false;
        continue;
      }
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
          if (std::optional<PieceIterator> close; join_ && last_token_.kind() == SyntaxKind::UNQUOTED_ARGUMENT &&
                                                  ends_with_unescaped_dollar(last_token_.text()) &&
                                                  (close = make_variable_end(i, pieces.end())).has_value()) {
            // `$(NAME)` touching the "$" is part of that argument for CMake.
            std::string_view& arg_text = items[*last_arg_].text;
            arg_text = extend(arg_text, (**close).token.text());
            i = *close;
          } else {
            push_arg(text);
            join_ = false;
          }
          line_start_ = false;
          break;
        case SyntaxKind::R_PAREN:
          push_arg(text);
          join_ = false;
          line_start_ = false;
          break;
        default:
          if (join_) {
            std::string_view& arg_text = items[*last_arg_].text;
            arg_text = extend(arg_text, text);
          } else {
            push_arg(text);
            join_ = true;
          }
          last_token_ = token;
          line_start_ = false;
          break;
      }
    }
  }

 private:
  std::uint64_t index_ = 0;
  std::optional<std::uint64_t> first_arg_of_line_;
  std::uint64_t line_ = 0;
  /// The next argument token touches the last argument and belongs to it.
  bool join_ = false;
  /// The last argument token read; the one before the current token when `join_` is set.
  SyntaxToken last_token_;
  /// Only blanks stand between the last line feed inside the command and the current
  /// point. The name stands before the first piece.
  bool line_start_ = false;
  std::optional<std::size_t> last_arg_;
};

}  // namespace

std::vector<Item> command_items(const CommandNode& command) {
  ItemCollector collector;
  collector.collect(command);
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
