#pragma once
/// A typed view over one COMMAND node: its name and its arguments. It copies
/// nothing; the tokens it returns are the tree's own.

#include <optional>
#include <vector>

#include "syntax/tree.hpp"

namespace drux {

class CommandNode {
 public:
  /// A view over `node` when it is a COMMAND node, otherwise nothing.
  static std::optional<CommandNode> cast(SyntaxNode node);

  SyntaxNode syntax() const { return node_; }

  /// The first UNQUOTED_ARGUMENT of the command, wherever it stands.
  std::optional<SyntaxToken> name() const;

  /// All tokens but whitespace, the name and the command's own outer parentheses;
  /// comments and nested parentheses stay in their place.
  std::vector<SyntaxToken> args() const;

 private:
  explicit CommandNode(SyntaxNode node) : node_(node) {}
  SyntaxNode node_;
};

}  // namespace drux
