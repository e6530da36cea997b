#include "formatter/formatter.hpp"

#include "cst/command_node.hpp"
#include "formatter/command.hpp"

namespace drux {

namespace {

bool is_block_open(std::string_view name) {
  return ascii_iequals(name, "if") || ascii_iequals(name, "foreach") || ascii_iequals(name, "while") ||
         ascii_iequals(name, "function") || ascii_iequals(name, "macro") || ascii_iequals(name, "block") ||
         is_block_mid(name);
}

bool is_block_close(std::string_view name) {
  return ascii_iequals(name, "endif") || ascii_iequals(name, "endforeach") || ascii_iequals(name, "endwhile") ||
         ascii_iequals(name, "endfunction") || ascii_iequals(name, "endmacro") ||
         ascii_iequals(name, "endblock") || is_block_mid(name);
}

}  // namespace

bool is_block_mid(std::string_view name) { return ascii_iequals(name, "else") || ascii_iequals(name, "elseif"); }

std::string Formatter::format(SyntaxNode root) && {
  output.reserve(output.size() + root.text().size() + root.text().size() / 8);
  set_block_depth(block_depth_);
  visit_node(root);
  return std::move(output);
}

void Formatter::visit_node(SyntaxNode node) {
  if (node.kind() == SyntaxKind::COMMAND) {
    std::optional<CommandNode> command = CommandNode::cast(node);
    std::optional<SyntaxToken> name_token = command->name();
    std::string_view name = name_token ? name_token->text() : std::string_view();
    if (is_block_close(name) && block_depth_ > 0) set_block_depth(block_depth_ - 1);
    format_command(*this, node);
    if (is_block_open(name)) set_block_depth(block_depth_ + 1);
    return;
  }
  std::size_t count = node.child_count();
  for (std::size_t i = 0; i < count; ++i) {
    SyntaxElement child = node.child(i);
    if (child.is_node()) {
      visit_node(child.as_node());
    } else {
      emit_token(child.as_token());
    }
  }
}

void Formatter::emit_token(SyntaxToken token) {
  std::string_view text = token.text();
  if (token.kind() == SyntaxKind::WHITESPACE && text.find_first_of("\r\n") != std::string_view::npos) {
    for (char c : text) {
      if (c == '\n') {
        output.push_back(c);
        at_line_start = true;
      } else if (c == '\r') {
        output.push_back(c);
      }
    }
    return;
  }
  if (token.kind() != SyntaxKind::WHITESPACE && at_line_start) {
    output.append(block_);
    at_line_start = false;
  }
  output.append(text);
}

void Formatter::set_block_depth(std::uint64_t depth) {
  block_depth_ = depth;
  if (indent_style == IndentStyle::tab) {
    unit_.assign(1, '\t');
  } else {
    unit_.assign(indent_width, ' ');
  }
  block_.clear();
  block_.reserve(unit_.size() * depth);
  for (std::uint64_t i = 0; i < depth; ++i) block_.append(unit_);
  argument_.assign(block_).append(unit_);
  deep_.assign(argument_).append(unit_);
}

void Formatter::push_layout_indent(std::uint64_t level, std::string_view argument_indentation,
                                   std::string_view deep_indentation) {
  if (level == 0) {
    output.append(argument_indentation);
  } else if (level == 1) {
    output.append(deep_indentation);
  } else {
    output.append(argument_indentation);
    for (std::uint64_t i = 0; i < level; ++i) output.append(unit_);
  }
}

}  // namespace drux
