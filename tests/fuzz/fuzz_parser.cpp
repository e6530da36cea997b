// libFuzzer target: lexing and parsing never crash, and the tree reproduces the
// input byte for byte.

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
  drux::SyntaxNode root = tree.root();
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    drux::SyntaxElement child = root.child(i);
    if (child.is_token()) {
      joined += child.as_token().text();
      continue;
    }
    drux::SyntaxNode command = child.as_node();
    for (std::size_t j = 0; j < command.child_count(); ++j) joined += command.child(j).as_token().text();
    if (auto view = drux::CommandNode::cast(command)) (void)view->args();
  }
  if (joined != text) std::abort();
  return 0;
}
