#pragma once
// Shared by the formatter tests and the formatter fuzz target that compare the tokens
// of a text before and after formatting.

#include <cstdint>
#include <string>
#include <vector>

#include "formatter/layout.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace drux::testing {

/// The tokens of a text other than whitespace, each shown as its kind name, a space
/// and its text; comments without their trailing white space.
struct Tokens {
  /// Every token but whitespace and comments.
  std::vector<std::string> others;
  std::vector<std::string> comments;
  /// Both, in the order of the text.
  std::vector<std::string> all;
};

inline Tokens tokens_of(const SyntaxTree& tree) {
  Tokens tokens;
  for (std::uint32_t i = 0; i < tree.token_count(); ++i) {
    SyntaxToken token = tree.token(i);
    if (token.kind() == SyntaxKind::WHITESPACE) continue;
    std::string shown = std::string(kind_name(token.kind())) + " ";
    if (token.kind() == SyntaxKind::COMMENT) {
      shown += trim_trailing_white_space(token.text());
      tokens.comments.push_back(shown);
    } else {
      shown += token.text();
      tokens.others.push_back(shown);
    }
    tokens.all.push_back(shown);
  }
  return tokens;
}

}  // namespace drux::testing
