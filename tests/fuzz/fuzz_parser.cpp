// libFuzzer target: lexing, parsing and dumping never crash, tokens are non-empty and
// follow each other without gaps, and the tree reproduces the input byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cst/command_node.hpp"
#include "parser/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  drux::SyntaxTree tree = drux::parse_text(text);
  std::string joined;
  joined.reserve(size);
  std::uint32_t offset = 0;
  auto take = [&](const drux::SyntaxToken& token) {
    if (token.range().start != offset || token.range().end <= offset) std::abort();
    offset = token.range().end;
    joined += token.text();
  };
  drux::SyntaxNode root = tree.root();
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    drux::SyntaxElement child = root.child(i);
    if (child.is_token()) {
      take(child.as_token());
      continue;
    }
    drux::SyntaxNode command = child.as_node();
    for (std::size_t j = 0; j < command.child_count(); ++j) take(command.child(j).as_token());
    if (auto view = drux::CommandNode::cast(command)) {
      (void)view->name();
      (void)view->args();
    }
  }
  if (joined != text) std::abort();
  (void)drux::dump_tree(tree);
  return 0;
}
