/*
 * Implements the handles and the builder of the flat syntax tree. The builder appends every token
 * to one vector in input order. A command is recorded as a run that starts at the current token
 * count; while a command is open, each new token lengthens that run, and otherwise it becomes a
 * child of the root. Handles work out kind, range, text and children from these indices, with
 * `kRootIndex` standing for the root.
 */
#include "syntax/tree.hpp"

namespace drux {

SyntaxKind SyntaxElement::kind() const {
  // A command child's index points into `commands`, not `tokens`, so the token vector is read only
  // for token children.
  return child_.is_command ? SyntaxKind::COMMAND : tree_->tokens[child_.index].kind;
}

TextRange SyntaxElement::range() const { return child_.is_command ? as_node().range() : as_token().range(); }

SyntaxNode SyntaxElement::as_node() const { return SyntaxNode(tree_, child_.index); }

TextRange SyntaxNode::range() const {
  // The root covers the whole text: a 10-byte source gives 0..10.
  if (index_ == kRootIndex) return {0, static_cast<std::uint32_t>(tree_->text.size())};
  const auto& command = tree_->commands[index_];
  // A command with no tokens reports 0..0 rather than its position in the text.
  if (command.token_count == 0) return {0, 0};
  const auto& first = tree_->tokens[command.first_token];
  const auto& last = tree_->tokens[command.first_token + command.token_count - 1];
  return {first.start, last.end};
}

std::string_view SyntaxNode::text() const {
  TextRange r = range();
  return std::string_view(tree_->text).substr(r.start, r.length());
}

std::size_t SyntaxNode::child_count() const {
  if (index_ == kRootIndex) return tree_->root_children.size();
  return tree_->commands[index_].token_count;
}

SyntaxElement SyntaxNode::child(std::size_t i) const {
  if (index_ == kRootIndex) return SyntaxElement(tree_, tree_->root_children[i]);
  // Child i of a command is token first_token + i: with first_token 5, child 2 is token 7.
  return SyntaxElement(tree_,
                       detail::RootChild{false, tree_->commands[index_].first_token + static_cast<std::uint32_t>(i)});
}

TreeBuilder::TreeBuilder(std::string text) : data_(std::make_unique<detail::TreeData>()) {
  data_->text = std::move(text);
}

void TreeBuilder::token(SyntaxKind kind, std::uint32_t start, std::uint32_t end) {
  auto index = static_cast<std::uint32_t>(data_->tokens.size());
  data_->tokens.push_back({kind, start, end});
  if (in_command_) {
    // Counts toward the command opened by `start_command` until `finish_command` is called.
    data_->commands.back().token_count++;
  } else {
    data_->root_children.push_back({false, index});
  }
}

void TreeBuilder::start_command() {
  auto first = static_cast<std::uint32_t>(data_->tokens.size());
  // The run starts at the current token count, so the next token appended is the command's first.
  data_->root_children.push_back({true, static_cast<std::uint32_t>(data_->commands.size())});
  data_->commands.push_back({first, 0});
  in_command_ = true;
}

void TreeBuilder::finish_command() { in_command_ = false; }

SyntaxTree TreeBuilder::finish() && { return SyntaxTree(std::move(data_)); }

}  // namespace drux
