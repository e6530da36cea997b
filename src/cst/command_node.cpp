#include "cst/command_node.hpp"

namespace drux {

namespace {

/// Calls `visit(token, own_paren)` for every token of the COMMAND node `node` but its
/// name, in order. The first "(" opens the command's own parentheses, and the ")"
/// that brings the depth back to 0 closes them; every other parenthesis is nested.
template <typename Visit>
void visit_args(SyntaxNode node, Visit visit) {
  std::uint32_t depth = 0;
  bool name_seen = false;
  std::size_t count = node.child_count();
  for (std::size_t i = 0; i < count; ++i) {
    SyntaxToken token = node.child(i).as_token();
    switch (token.kind()) {
      case SyntaxKind::UNQUOTED_ARGUMENT:
        if (name_seen) {
          visit(token, false);
        } else {
          name_seen = true;
        }
        break;
      case SyntaxKind::L_PAREN:
        visit(token, depth == 0);
        ++depth;
        break;
      case SyntaxKind::R_PAREN:
        if (depth == 1) {
          depth = 0;
          visit(token, true);
        } else {
          visit(token, false);
          if (depth > 0) --depth;
        }
        break;
      default:
        visit(token, false);
        break;
    }
  }
}

}  // namespace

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
  visit_args(node_, [&](SyntaxToken token, bool own_paren) {
    if (!own_paren && token.kind() != SyntaxKind::WHITESPACE) out.push_back(token);
  });
  return out;
}

std::vector<CommandNode::Piece> CommandNode::args_with_trivia() const {
  std::vector<Piece> out;
  out.reserve(node_.child_count());
  visit_args(node_, [&](SyntaxToken token, bool own_paren) { out.push_back(Piece{token, own_paren}); });
  return out;
}

}  // namespace drux
