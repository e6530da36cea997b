#include "formatter/formatter.hpp"

#include <limits>

#include "cst/command_node.hpp"
#include "formatter/command.hpp"
#include "parser/parser.hpp"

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
    push_block_indentation();
    at_line_start = false;
  }
  output.append(text);
}

std::string format_to_fixed_point(const Formatter& settings, SyntaxNode root) {
  auto pass = [&settings](SyntaxNode node) {
    Formatter formatter = settings;
    formatter.output.clear();
    formatter.set_block_depth(0);
    formatter.at_line_start = true;
    return std::move(formatter).format(node);
  };
  std::string output = pass(root);
  if (output == root.text()) return output;
  for (int passes = 1; passes < kMaxFormatPasses; ++passes) {
    SyntaxTree tree = parse_text(std::move(output));
    output = pass(tree.root());
    if (output == tree.text()) break;
  }
  return output;
}

std::uint64_t Formatter::indentation_size(std::uint64_t units) const {
  std::uint64_t unit = indent_style == IndentStyle::tab ? 1 : indent_width;
  if (unit != 0 && units > std::numeric_limits<std::uint64_t>::max() / unit) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return units * unit;
}

void Formatter::push_indentation(std::uint64_t units) {
  std::uint64_t size = indentation_size(units);
  if (size == 0) return;
  output.append(static_cast<std::size_t>(size), indent_style == IndentStyle::tab ? '\t' : ' ');
}

}  // namespace drux
