#pragma once
/// A typed view over one COMMAND node: its name and its arguments, with or without
/// the whitespace and comments around them. It copies nothing; the tokens it returns
/// are the tree's own. Also finds the command that the end of the text leaves open.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "syntax/tree.hpp"

namespace drux {

class CommandNode {
 public:
  /// A token of the command other than its name.
  struct Piece {
    SyntaxToken token;
    /// The token is the command's own "(" or ")", which encloses its arguments.
    bool own_paren = false;
  };

  /// The pieces of a command in order, read from the tree as the range is walked.
  /// The first "(" opens the command's own parentheses, and the ")" that brings the
  /// depth back to 0 closes them; every other parenthesis is nested.
  class Pieces {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Piece;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = Piece;

      Piece operator*() const {
        SyntaxToken token = node_.token_at(index_);
        SyntaxKind kind = token.kind();
        bool own_paren = (kind == SyntaxKind::L_PAREN && depth_ == 0) || (kind == SyntaxKind::R_PAREN && depth_ == 1);
        return Piece{token, own_paren};
      }
      iterator& operator++() {
        SyntaxKind kind = node_.token_at(index_).kind();
        if (kind == SyntaxKind::L_PAREN) {
          ++depth_;
        } else if (kind == SyntaxKind::R_PAREN && depth_ > 0) {
          --depth_;
        }
        ++index_;
        skip_name();
        return *this;
      }
      iterator operator++(int) {
        iterator before = *this;
        ++*this;
        return before;
      }
      friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }

     private:
      friend class Pieces;
      iterator(SyntaxNode node, std::uint32_t index, std::uint32_t end) : node_(node), index_(index), end_(end) {
        skip_name();
      }
      /// Steps over the name when it stands at the current token.
      void skip_name() {
        if (name_seen_ || index_ == end_ || node_.token_at(index_).kind() != SyntaxKind::UNQUOTED_ARGUMENT) return;
        name_seen_ = true;
        ++index_;
      }

      SyntaxNode node_;
      std::uint32_t index_;
      std::uint32_t end_;
      /// The parenthesis depth before the current token.
      std::uint32_t depth_ = 0;
      bool name_seen_ = false;
    };

    explicit Pieces(SyntaxNode node) : node_(node) {}
    iterator begin() const {
      std::uint32_t first = node_.first_token_index();
      return iterator(node_, first, first + node_.token_count());
    }
    iterator end() const {
      std::uint32_t end = node_.first_token_index() + node_.token_count();
      return iterator(node_, end, end);
    }

   private:
    SyntaxNode node_;
  };

  /// A view over `node` when it is a COMMAND node, otherwise nothing.
  static std::optional<CommandNode> cast(SyntaxNode node);

  SyntaxNode syntax() const { return node_; }

  /// The first UNQUOTED_ARGUMENT of the command, wherever it stands.
  std::optional<SyntaxToken> name() const;

  /// All tokens but whitespace, the name and the command's own outer parentheses;
  /// comments and nested parentheses stay in their place.
  std::vector<SyntaxToken> args() const;

  /// Every token but the name, in order: the arguments with the whitespace and
  /// comments around them, and the command's own parentheses, marked. `args` is this
  /// range without the whitespace and the marked parentheses.
  Pieces args_with_trivia() const { return Pieces(node_); }

 private:
  explicit CommandNode(SyntaxNode node) : node_(node) {}
  SyntaxNode node_;
};

/// The command whose "(" is still open at the end of the text of `root`, a ROOT node,
/// or nothing. The parser ends such a command at the end of the text, so it is
/// always the last command; a quoted argument, bracket argument or bracket comment
/// that runs to the end of the text inside a command, or a backslash that ends it,
/// leaves the command open this way.
std::optional<CommandNode> unclosed_command(SyntaxNode root);

/// The line of `text` that the byte at `offset` stands on, counted from 1 by line
/// feeds only: a carriage return alone starts no line.
std::uint64_t line_at(std::string_view text, std::uint32_t offset);

}  // namespace drux
