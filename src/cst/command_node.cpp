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
  std::uint32_t depth = 0;
  bool name_seen = false;
  std::uint32_t first = node_.first_token_index();
  for (std::uint32_t i = first; i < first + node_.token_count(); ++i) {
    SyntaxToken token = node_.token_at(i);
    switch (token.kind()) {
      case SyntaxKind::WHITESPACE:
        break;
      case SyntaxKind::UNQUOTED_ARGUMENT:
        if (name_seen) {
          out.push_back(token);
        } else {
          name_seen = true;
        }
        break;
      case SyntaxKind::L_PAREN:
        if (depth > 0) out.push_back(token);
        ++depth;
        break;
      case SyntaxKind::R_PAREN:
        if (depth == 1) {
          depth = 0;
        } else {
          out.push_back(token);
          if (depth > 0) --depth;
        }
        break;
      default:
        out.push_back(token);
        break;
    }
  }
  return out;
}

}  // namespace drux
