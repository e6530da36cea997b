// libFuzzer target: formatting any text with the compiled-in schemas, at a few
// layout settings, never crashes, never trips a sanitizer and always ends. Its
// result keeps the input's arguments and parentheses in order, adding at most the
// ")" that the end of the input left open, keeps every comment, and one more pass
// over it changes nothing unless the passes of `format_tree` ran out first.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builtin_schemas/builtin_schemas.hpp"
#include "formatter/formatter.hpp"
#include "parser/parser.hpp"
#include "unit/format_tokens.hpp"

namespace {

/// The "(" that the last command of `tree` leaves open at the end of its text.
std::size_t open_at_end(const drux::SyntaxTree& tree) {
  drux::SyntaxNode root = tree.root();
  if (root.child_count() == 0 || !root.child(root.child_count() - 1).is_node()) return 0;
  drux::SyntaxNode last = root.child(root.child_count() - 1).as_node();
  std::size_t depth = 0;
  for (std::uint32_t i = 0; i < last.token_count(); ++i) {
    drux::SyntaxKind kind = last.token_at(last.first_token_index() + i).kind();
    if (kind == drux::SyntaxKind::L_PAREN) ++depth;
    if (kind == drux::SyntaxKind::R_PAREN && depth > 0) --depth;
  }
  return depth;
}

/// True when `after` is `before` with at most `extra` ")" tokens inserted.
bool keeps_tokens(const std::vector<std::string>& before, const std::vector<std::string>& after, std::size_t extra) {
  if (after.size() < before.size() || after.size() - before.size() > extra) return false;
  return drux::testing::is_subsequence_but_closing_parens(before, after);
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
  bool settled = false;
  std::string output = drux::format_tree(tree.root(), registry, settings, &settled);

  drux::SyntaxTree formatted = drux::parse_text(output);
  drux::testing::Tokens before = drux::testing::tokens_of(tree);
  drux::testing::Tokens after = drux::testing::tokens_of(formatted);
  if (!keeps_tokens(before.others, after.others, open_at_end(tree))) fail("the arguments changed", output);
  // The comment rules may move a comment above the line that it followed.
  std::sort(before.comments.begin(), before.comments.end());
  std::sort(after.comments.begin(), after.comments.end());
  if (before.comments != after.comments) fail("the comments changed", output);

  // Some texts need more passes than format_tree makes (a command without a schema
  // whose many trailing comments, too long for their lines, move one per pass), and
  // one more pass may still change their result: a known limit, not checked here.
  // Any other result must stand, the one that the first pass's shortcut returns too.
  if (settled && drux::Formatter(registry, settings).format(formatted.root()) != output) {
    fail("formatting the output again changed it", output);
  }
  return 0;
}
