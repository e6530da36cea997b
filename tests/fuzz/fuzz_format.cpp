// libFuzzer target: formatting any text with the compiled-in schemas, at a few
// layout settings, never crashes, never trips a sanitizer and always ends. Its
// result keeps the input's arguments and parentheses in order, adding at most the
// ")" that the end of the input left open, keeps every comment, and one more pass
// over it changes nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "builtin_schemas/builtin_schemas.hpp"
#include "formatter/formatter.hpp"
#include "formatter/layout.hpp"
#include "parser/parser.hpp"
#include "unit/subsequence.hpp"

namespace {

struct Tokens {
  /// Every token but whitespace and comments, as kind and text.
  std::vector<std::string> others;
  /// The comments without their trailing white space, sorted: the comment rules
  /// may move a comment above the line that it followed.
  std::vector<std::string> comments;
  /// The "(" that the last command leaves open at the end of the input.
  std::size_t open_at_end = 0;
};

Tokens tokens_of(const drux::SyntaxTree& tree) {
  Tokens tokens;
  for (std::uint32_t i = 0; i < tree.token_count(); ++i) {
    drux::SyntaxToken token = tree.token(i);
    if (token.kind() == drux::SyntaxKind::WHITESPACE) continue;
    if (token.kind() == drux::SyntaxKind::COMMENT) {
      tokens.comments.emplace_back(drux::trim_trailing_white_space(token.text()));
    } else {
      tokens.others.push_back(std::to_string(static_cast<int>(token.kind())) + " " + std::string(token.text()));
    }
  }
  std::sort(tokens.comments.begin(), tokens.comments.end());
  drux::SyntaxNode root = tree.root();
  if (root.child_count() > 0 && root.child(root.child_count() - 1).is_node()) {
    drux::SyntaxNode last = root.child(root.child_count() - 1).as_node();
    std::size_t depth = 0;
    for (std::uint32_t i = 0; i < last.token_count(); ++i) {
      drux::SyntaxKind kind = last.token_at(last.first_token_index() + i).kind();
      if (kind == drux::SyntaxKind::L_PAREN) ++depth;
      if (kind == drux::SyntaxKind::R_PAREN && depth > 0) --depth;
    }
    tokens.open_at_end = depth;
  }
  return tokens;
}

/// True when `after` is `before` with at most `extra` ")" tokens inserted.
bool keeps_tokens(const std::vector<std::string>& before, const std::vector<std::string>& after, std::size_t extra) {
  static const std::string closer = std::to_string(static_cast<int>(drux::SyntaxKind::R_PAREN)) + " )";
  if (after.size() < before.size() || after.size() - before.size() > extra) return false;
  return drux::testing::is_subsequence_except(before, after, closer);
}

[[noreturn]] void fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "%s; the output was:\n%s\n", what, output.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const drux::SchemaRegistry registry{drux::builtin_schemas()};
  if (size == 0) return 0;
  // The first byte picks the settings, so narrow widths and tabs are reached too.
  std::uint8_t pick = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  drux::SyntaxTree tree = drux::parse_text(text);
  drux::LayoutSettings settings;
  settings.line_width = (pick & 0x3) == 0 ? 100 : 8 + (pick & 0x3F);
  settings.indent_width = (pick >> 6) & 0x3;
  settings.indent_style = (pick & 0x40) != 0 ? drux::IndentStyle::tab : drux::IndentStyle::space;
  settings.source_vertical_list_threshold = static_cast<std::int64_t>(pick % 5) - 1;
  std::string output = drux::format_tree(tree.root(), registry, settings);

  drux::SyntaxTree formatted = drux::parse_text(output);
  Tokens before = tokens_of(tree);
  Tokens after = tokens_of(formatted);
  if (!keeps_tokens(before.others, after.others, before.open_at_end)) fail("the arguments changed", output);
  if (before.comments != after.comments) fail("the comments changed", output);

  if (drux::Formatter(registry, settings).format(formatted.root()) != output) {
    fail("formatting the output again changed it", output);
  }
  return 0;
}
