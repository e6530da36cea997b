#include "formatter/formatter.hpp"

#include <algorithm>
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
         ascii_iequals(name, "endfunction") || ascii_iequals(name, "endmacro") || ascii_iequals(name, "endblock") ||
         is_block_mid(name);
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
    if (is_block_close(name) && block_depth > 0) --block_depth;
    std::size_t start = output.size();
    bool line_start = at_line_start;
    format_command(*this, *command);
    if (written_commands_ && std::string_view(output).find('\n', start) != std::string_view::npos) {
      written_commands_->push_back(WrittenCommand{start, output.size(), block_depth, line_start});
    }
    if (is_block_open(name)) ++block_depth;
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

bool Formatter::formats_to_itself(const Formatter& base, std::string_view output, const WrittenCommand& command) {
  std::string_view written = output.substr(command.start, command.end - command.start);
  // The command is formatted after the text before it on its output line, as in a
  // pass over the whole output: the layout measures the line that a command ends on.
  std::string_view before = output.substr(0, command.start);
  std::size_t line_feed = before.rfind('\n');
  Formatter again = base;
  again.block_depth = command.block_depth;
  again.at_line_start = command.at_line_start;
  again.output.assign(line_feed == std::string_view::npos ? before : before.substr(line_feed + 1));
  std::size_t line_start = again.output.size();
  // The block indentation that the command wrote first belongs to the text before
  // its name when the text is read again.
  std::size_t indentation =
      command.at_line_start
          ? static_cast<std::size_t>(std::min<std::uint64_t>(again.block_indentation_size(), written.size()))
          : 0;
  SyntaxTree tree = parse_text(std::string(written.substr(indentation)));
  SyntaxNode root = tree.root();
  if (root.child_count() != 1 || !root.child(0).is_node()) return false;
  format_command(again, *CommandNode::cast(root.child(0).as_node()));
  return std::string_view(again.output).substr(line_start) == written;
}

std::string format_tree(SyntaxNode root, const SchemaRegistry& registry, const LayoutSettings& settings,
                        bool* settled) {
  if (settled) *settled = true;
  if (unclosed_command(root)) return std::string(root.text());
  const Formatter base(registry, settings);
  Formatter first = base;
  std::vector<Formatter::WrittenCommand> written;
  first.written_commands_ = &written;
  std::string output = std::move(first).format(root);
  // `settled` stays true at every return but the last: each follows a pass that kept
  // its input, or the check of the shortcut below.
  if (output == root.text()) return output;

  // The next pass reads the output's commands in the same states. A command written
  // without a line feed reads back as the same arguments on one line and is written
  // the same again; the text between commands keeps its line breaks. Only a command
  // whose text holds a line feed can come out differently, since the layout reads
  // the line breaks between its arguments and comments. When each of those gives
  // its own text again, so would the whole next pass, and the output is the result.
  bool each_to_itself = std::all_of(written.begin(), written.end(), [&](const Formatter::WrittenCommand& command) {
    return Formatter::formats_to_itself(base, output, command);
  });
  if (each_to_itself) return output;

  for (int passes = 1; passes < kMaxFormatPasses; ++passes) {
    SyntaxTree tree = parse_text(std::move(output));
    output = Formatter(base).format(tree.root());
    if (output == tree.text()) return output;
  }
  if (settled) *settled = false;
  return output;
}

std::uint64_t Formatter::indentation_size(std::uint64_t units) const {
  std::uint64_t unit = settings.indent_style == IndentStyle::tab ? 1 : settings.indent_width;
  if (unit != 0 && units > std::numeric_limits<std::uint64_t>::max() / unit) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return units * unit;
}

void Formatter::push_indentation(std::uint64_t units) {
  std::uint64_t size = indentation_size(units);
  if (size == 0) return;
  output.append(static_cast<std::size_t>(size), settings.indent_style == IndentStyle::tab ? '\t' : ' ');
}

}  // namespace drux
