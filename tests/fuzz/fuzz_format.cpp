// libFuzzer target: formatting any text with the compiled-in schemas, at a few
// layout settings, never crashes, never trips a sanitizer and always ends. A text is
// refused exactly when the "(" of its last command is still open at its end, as a
// reading of the lexer's tokens alone tells. Any other text's result keeps the
// input's arguments and parentheses in order, keeps every comment, and one more pass
// over it changes nothing unless the passes of `format_tree` ran out first. Each text
// is read as the driver reads a file (as its LF twin when every line feed follows a
// carriage return); a text with a line feed that is not read so, and the same text
// with a carriage return before every line feed, are refused alike, and the second
// formats to the first's result with a carriage return before every line feed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builtin_schemas/builtin_schemas.hpp"
#include "cst/command_node.hpp"
#include "formatter/formatter.hpp"
#include "formatter/line_ends.hpp"
#include "parser/parser.hpp"
#include "syntax/lexer.hpp"
#include "unit/format_tokens.hpp"

namespace {

/// Where the last command of `text` starts when its "(" is still open at the end of
/// the text, read from the lexer's tokens without the tree: a command is a token other
/// than whitespace or a comment, the whitespace and comments after it, and, when "("
/// follows, every token up to the ")" that brings the depth back to 0.
std::optional<std::uint32_t> open_command_start(std::string_view text) {
  enum class State { between, after_name, in_parens };
  State state = State::between;
  std::uint32_t command_start = 0;
  std::size_t depth = 0;
  drux::Lexer lexer(text);
  while (std::optional<drux::SyntaxKind> kind = lexer.next()) {
    bool trivia = *kind == drux::SyntaxKind::WHITESPACE || *kind == drux::SyntaxKind::COMMENT;
    if (state == State::in_parens) {
      if (*kind == drux::SyntaxKind::L_PAREN) {
        ++depth;
      } else if (*kind == drux::SyntaxKind::R_PAREN && --depth == 0) {
        state = State::between;
      }
    } else if (trivia) {
      continue;
    } else if (state == State::after_name && *kind == drux::SyntaxKind::L_PAREN) {
      depth = 1;
      state = State::in_parens;
    } else {
      // Any other token names a new command, a "(" in the place of the name too.
      command_start = lexer.start();
      state = State::after_name;
    }
  }
  if (state != State::in_parens) return std::nullopt;
  return command_start;
}

/// Ends the run on a fault; `text` is the output, or the input when nothing was formatted.
[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s; the text was:\n%s\n", what, text.c_str());
  std::abort();
}

/// `text` with a carriage return put before every line feed.
std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const drux::SchemaRegistry registry{drux::builtin_schemas()};
  if (size == 0) return 0;
  // The first byte picks the settings, so narrow widths and tabs are reached too.
  std::uint8_t pick = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  drux::SyntaxTree tree = drux::parse_text(text);

  std::optional<drux::CommandNode> unclosed = drux::unclosed_command(tree.root());
  std::optional<std::uint32_t> open_start = open_command_start(text);
  if (unclosed.has_value() != open_start.has_value()) fail("the refusal differs from the parenthesis depth", text);
  if (unclosed && unclosed->syntax().range().start != *open_start) fail("another command is found open", text);
  // The driver reads the text as a file: as its LF twin when every line feed follows
  // a carriage return. Taking those carriage returns out leaves every parenthesis
  // open or closed as it was.
  const drux::FileText file(text);
  if (drux::unclosed_command(file.root()).has_value() != unclosed.has_value())
    fail("the text is refused otherwise as its LF twin", text);
  // The same text with a carriage return put before every line feed is read back as
  // this text, unless this text is itself read as a twin.
  std::optional<drux::FileText> crlf_file;
  if (text.find('\n') != std::string::npos && !drux::every_line_feed_after_carriage_return(text)) {
    crlf_file.emplace(with_crlf(text));
    if (crlf_file->root().text() != text) fail("the text with CR LF line ends is not read as this text", text);
  }
  // The driver refuses such a text; only the others are formatted.
  if (unclosed) return 0;

  drux::LayoutSettings settings;
  settings.line_width = (pick & 0x3) == 0 ? 100 : 8 + (pick & 0x3F);
  settings.indent_width = (pick >> 6) & 0x3;
  settings.indent_style = (pick & 0x40) != 0 ? drux::IndentStyle::tab : drux::IndentStyle::space;
  settings.source_vertical_list_threshold = static_cast<std::int64_t>(pick % 5) - 1;
  bool settled = false;
  std::string output = drux::format_file(file, registry, settings, &settled);

  // The output is read as the input was: as its LF twin when the input was.
  const drux::FileText formatted(output);
  drux::SyntaxTree output_tree =
      drux::parse_text(file.read_as_twin() && formatted.read_as_twin() ? std::string(formatted.root().text()) : output);
  drux::testing::Tokens before = drux::testing::tokens_of(file.tree());
  drux::testing::Tokens after = drux::testing::tokens_of(output_tree);
  if (before.others != after.others) fail("the arguments changed", output);
  // The comment rules may move a comment above the line that it followed.
  std::sort(before.comments.begin(), before.comments.end());
  std::sort(after.comments.begin(), after.comments.end());
  if (before.comments != after.comments) fail("the comments changed", output);
  // A text that comes out read as a twin was formatted once more as one, which its
  // converted form is not.
  if (crlf_file && !formatted.read_as_twin() &&
      drux::format_file(*crlf_file, registry, settings) != with_crlf(output)) {
    fail("the text with CR LF line ends is laid out otherwise", text);
  }

  // Some texts need more passes than format_tree makes (a command without a schema
  // whose many trailing comments, too long for their lines, move one per pass), and
  // one more pass may still change their result: a known limit, not checked here.
  // Any other result must stand, the one that the first pass's shortcut returns too.
  // The pass reads the output as the driver reads a file.
  if (settled &&
      formatted.with_file_line_ends(drux::Formatter(registry, settings).format(formatted.root())) != output) {
    fail("formatting the output again changed it", output);
  }
  return 0;
}
