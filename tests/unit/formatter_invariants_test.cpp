// Over generated texts, malformed ones included, at many widths and settings:
// formatting keeps every argument as CMake splits them, in order, keeps every
// comment, and gives a text that one more pass leaves unchanged. A text with an
// unclosed command comes back as it stands. A carriage return put before every line
// feed of a text gives its result with a carriage return before every line feed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cst/command_node.hpp"
#include "format_text.hpp"
#include "formatter/formatter.hpp"
#include "formatter/layout.hpp"
#include "formatter/line_ends.hpp"
#include "parser/parser.hpp"

namespace drux {
namespace {

struct Tokens {
  /// The arguments as CMake splits them: touching tokens form one argument, every
  /// parenthesis stands alone except in a make-variable reference `$(NAME)` that
  /// touches the "$" ending an unquoted argument.
  std::vector<std::string> arguments;
  std::vector<std::string> comments;
};

bool ends_with_unescaped_dollar(std::string_view text) {
  if (text.empty() || text.back() != '$') return false;
  std::size_t backslashes = 0;
  while (backslashes + 1 < text.size() && text[text.size() - 2 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 0;
}

Tokens tokens_of(const std::string& text) {
  SyntaxTree tree = parse_text(text);
  Tokens tokens;
  bool touching = false;
  // The parenthesis depth inside the current command; a token of the ROOT node resets
  // it. At depth 0 a "(" is the command's own.
  std::uint32_t depth = 0;
  std::vector<bool> in_command(tree.token_count(), false);
  SyntaxNode root = tree.root();
  for (std::size_t c = 0; c < root.child_count(); ++c) {
    SyntaxElement child = root.child(c);
    if (!child.is_node()) continue;
    SyntaxNode node = child.as_node();
    for (std::uint32_t i = 0; i < node.token_count(); ++i) in_command[node.first_token_index() + i] = true;
  }
  auto kind_at = [&](std::uint32_t i) { return i < tree.token_count() ? tree.token(i).kind() : SyntaxKind::ROOT; };
  for (std::uint32_t i = 0; i < tree.token_count(); ++i) {
    SyntaxToken token = tree.token(i);
    if (!in_command[i] || (i > 0 && !in_command[i - 1])) depth = 0;
    if (token.kind() == SyntaxKind::L_PAREN) ++depth;
    if (token.kind() == SyntaxKind::R_PAREN && depth > 0) --depth;
    switch (token.kind()) {
      case SyntaxKind::WHITESPACE: touching = false; break;
      case SyntaxKind::COMMENT:
        tokens.comments.emplace_back(trim_trailing_white_space(token.text()));
        touching = false;
        break;
      case SyntaxKind::L_PAREN: {
        std::uint32_t close = i + 1;
        if (kind_at(close) == SyntaxKind::UNQUOTED_ARGUMENT) {
          std::string_view name = tree.token(close).text();
          bool plain = std::all_of(name.begin(), name.end(),
                                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
          if (plain) ++close;
        }
        if (depth > 1 && touching && tree.token(i - 1).kind() == SyntaxKind::UNQUOTED_ARGUMENT &&
            ends_with_unescaped_dollar(tree.token(i - 1).text()) && kind_at(close) == SyntaxKind::R_PAREN) {
          for (std::uint32_t j = i; j <= close; ++j) tokens.arguments.back().append(tree.token(j).text());
          i = close;
          --depth;
          break;
        }
        tokens.arguments.emplace_back("(");
        touching = false;
        break;
      }
      case SyntaxKind::R_PAREN:
        tokens.arguments.emplace_back(")");
        touching = false;
        break;
      default:
        if (touching) {
          tokens.arguments.back().append(token.text());
        } else {
          tokens.arguments.emplace_back(token.text());
        }
        touching = true;
        break;
    }
  }
  std::sort(tokens.comments.begin(), tokens.comments.end());
  return tokens;
}

SchemaRegistry rich_registry() {
  FunctionSchema schema;
  schema.positional = PositionalSpec{0, 1};
  schema.options = {"OPT"};
  schema.one_value_keywords = {"ONE"};
  schema.multi_value_keywords = {"KW", "COMMAND", "PAIRS"};
  schema.simple_keywords = {"SIMPLE"};
  schema.path_keywords = {"KW"};
  schema.list_keyword_types.insert_or_assign("COMMAND", ListType::command_argv());
  schema.list_keyword_types.insert_or_assign("PAIRS", ListType::n_per_line(2));
  FunctionSchema section;
  section.positional = PositionalSpec{0, 1};
  section.options = {"x"};
  schema.subparsers.insert_or_assign("SEC", section);
  schema.subparsers.insert_or_assign("CACHE", section);
  schema.compound_list_keywords = {CompoundListKeyword{"CMP", {{"hdr", "x"}, {"hdr"}, {}}, ListType::path()}};
  FunctionSchema mode;
  mode.positional = PositionalSpec{0, 2};
  mode.options = {"OPT"};
  schema.modes.insert_or_assign("mode", mode);

  SchemaRegistry registry;
  registry.schemas.emplace("foo", schema);
  FunctionSchema no_break = schema;
  no_break.no_break_first_argument = true;
  registry.schemas.emplace("set", no_break);
  FunctionSchema condition;
  condition.default_list_type = ListType::condition();
  registry.schemas.emplace("if", condition);
  return registry;
}

// Atoms that cannot leave a token open at the end of the text: no lone quote, no lone
// "[", no backslash that could end the text. Some hold a line feed inside a token, or
// escape one.
constexpr const char* kAtoms[] = {
    "foo",   "set",      "if",       "endif",      "else",     "mode",         "OPT",    "KW",      "ONE",  "SEC",
    "CACHE", "CMP",      "hdr",      "x",          "y",        "PAIRS",        "SIMPLE", "COMMAND", "AND",  "OR",
    "NOT",   "-o",       ">",        "2>",         "--",       "zzzzzzzzzzzz", "(",      ")",       "(",    ")",
    " ",     " ",        "  ",       "\t",         "\n",       "\n",           "\r\n",   "\r",      "# c",  "#[[x]]",
    "\"q\"", "\"a b\"",  "[[b]]",    "]",          "$",        "$(M)",         "$()",    "\\(",     "a\\(", "\\$",
    ";",     "\xC2\xA0", "\"a\nb\"", "\"c\\\nd\"", "[[e\nf]]", "#[[g\nh]]",    "i\\\n",
};

/// A text of up to 39 atoms drawn from `atoms`.
std::string random_text(std::mt19937& random, std::span<const char* const> atoms) {
  std::string text;
  int length = static_cast<int>(random() % 40);
  for (int i = 0; i < length; ++i) text += atoms[random() % atoms.size()];
  return text;
}

/// Settings at narrow widths, so that most commands are laid out on several lines.
LayoutSettings random_settings(std::mt19937& random) {
  LayoutSettings settings;
  settings.line_width = random() % 30;
  settings.indent_width = random() % 3;
  settings.source_vertical_list_threshold = static_cast<std::int64_t>(random() % 5) - 1;
  if (random() % 4 == 0) settings.indent_style = IndentStyle::tab;
  return settings;
}

TEST(FormatterInvariants, NoArgumentChangesNoCommentIsLostAndOnePassMoreChangesNothing) {
  const SchemaRegistry registry = rich_registry();
  std::mt19937 random(20240611);
  for (int iteration = 0; iteration < 3000; ++iteration) {
    std::string text = random_text(random, kAtoms);
    LayoutSettings settings = random_settings(random);
    std::string output = testing::format_text_to_fixed_point(text, settings, registry);

    SCOPED_TRACE("input:\n" + text + "\noutput:\n" + output);
    if (unclosed_command(parse_text(text).root())) {
      ASSERT_EQ(output, text);
      continue;
    }
    Tokens before = tokens_of(text);
    Tokens after = tokens_of(output);
    ASSERT_EQ(before.arguments, after.arguments);
    ASSERT_EQ(before.comments, after.comments);
    ASSERT_EQ(testing::format_text_as_file(output, settings, registry), output);
  }
}

TEST(FormatterInvariants, CarriageReturnsBeforeEveryLineFeedGiveTheSameLayoutWithTheSameLineEnds) {
  // Over any text that holds a line feed and is not itself read as an LF twin, lone
  // carriage returns, CR LF and line feeds inside tokens included: the layout is the
  // same, each line feed gets its carriage return.
  const SchemaRegistry registry = rich_registry();
  std::mt19937 random(20240612);
  int laid_out = 0;
  for (int iteration = 0; iteration < 10000; ++iteration) {
    std::string text = random_text(random, kAtoms);
    LayoutSettings settings = random_settings(random);
    if (text.find('\n') == std::string::npos || every_line_feed_after_carriage_return(text)) continue;
    std::string output = testing::format_text_to_fixed_point(text, settings, registry);
    // A result that is itself read as a twin was formatted once more as one.
    if (every_line_feed_after_carriage_return(output)) continue;
    SCOPED_TRACE("input:\n" + text + "\noutput:\n" + output);
    ASSERT_EQ(testing::format_text_to_fixed_point(testing::with_crlf(text), settings, registry),
              testing::with_crlf(output));
    if (std::count(output.begin(), output.end(), '\n') > std::count(text.begin(), text.end(), '\n')) ++laid_out;
  }
  // The relation is meant for line breaks that the layout writes, not only for texts
  // that it leaves alone or refuses: many texts must come out with more lines.
  EXPECT_GT(laid_out, 400);
}

}  // namespace
}  // namespace drux
