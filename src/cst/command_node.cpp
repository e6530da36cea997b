#include "cst/command_node.hpp"

#include <algorithm>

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

std::optional<CommandNode> unclosed_command(SyntaxNode root) {
  std::size_t count = root.child_count();
  if (count == 0 || !root.child(count - 1).is_node()) return std::nullopt;
  SyntaxNode last = root.child(count - 1).as_node();
  // The first token is the name (or an error token, a "(" among them), never the
  // command's own "(". The parser stops at the ")" that brings the depth back to 0,
  // so no ")" stands past it: the command is open when more "(" than ")" follow.
  std::uint32_t first = last.first_token_index();
  std::uint64_t open = 0;
  for (std::uint32_t i = first + 1; i < first + last.token_count(); ++i) {
    SyntaxKind kind = last.token_at(i).kind();
    if (kind == SyntaxKind::L_PAREN) {
      ++open;
    } else if (kind == SyntaxKind::R_PAREN) {
      --open;
    }
  }
  if (open == 0) return std::nullopt;
  return CommandNode::cast(last);
}

std::uint64_t line_at(std::string_view text, std::uint32_t offset) {
  std::string_view before = text.substr(0, offset);
  return 1 + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
}

}  // namespace drux
