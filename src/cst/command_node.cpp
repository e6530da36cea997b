#include "cst/command_node.hpp"

namespace drux {

std::optional<CommandNode> CommandNode::cast(SyntaxNode node) {
  if (node.kind() != SyntaxKind::COMMAND) return std::nullopt;
  return CommandNode(node);
}

std::optional<SyntaxToken> CommandNode::name() const {
  std::uint32_t first = node_.first_token_index();
  for (std::uint32_t i = first; i < first + node_.token_count(); ++i) {
    SyntaxToken token = node_.token_at(i);
    if (token.kind() == SyntaxKind::UNQUOTED_ARGUMENT) return token;
  }
  return std::nullopt;
}

std::vector<SyntaxToken> CommandNode::args() const {
  std::vector<SyntaxToken> out;
  out.reserve(4);
  for (Piece piece : args_with_trivia()) {
    if (!piece.own_paren && piece.token.kind() != SyntaxKind::WHITESPACE) out.push_back(piece.token);
  }
  return out;
}

}  // namespace drux
