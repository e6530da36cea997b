#pragma once
/// A typed view over one COMMAND node: its name and its arguments, with or without
/// the whitespace and comments around them. It copies nothing; the tokens it returns
/// are the tree's own.

#include <optional>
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
  /// list without the whitespace and the marked parentheses.
  std::vector<Piece> args_with_trivia() const;

 private:
  explicit CommandNode(SyntaxNode node) : node_(node) {}
  SyntaxNode node_;
};

}  // namespace drux
