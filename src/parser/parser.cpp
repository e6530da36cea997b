#include "parser/parser.hpp"

namespace drux {

// Placeholder until the lexer lands: the whole text as one error token.
SyntaxTree parse_text(std::string text) {
  auto size = static_cast<std::uint32_t>(text.size());
  TreeBuilder builder(std::move(text));
  if (size > 0) builder.token(SyntaxKind::ERROR, 0, size);
  return std::move(builder).finish();
}

}  // namespace drux
