/*
 * Checks the parser and the CommandNode view over its trees. shape renders the root's children as
 * one string, trivia tokens bare and each command's tokens in braces, so that a table row states a
 * whole tree. check_tree checks the tree invariants on the 10,000 texts from generated_texts: the
 * tokens tile the input, the root holds only whitespace, comments and commands, and each command's
 * arguments lie inside it. The CommandNode tests cover name, args, args_with_trivia, and
 * unclosed_command together with line_at.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cst/command_node.hpp"
#include "parser/parser.hpp"

namespace drux {
namespace {

// Short names keep the expected shapes narrow; any other kind falls back to kind_name.
std::string short_kind(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::WHITESPACE: return "ws";
    case SyntaxKind::COMMENT: return "comment";
    case SyntaxKind::BRACKET_ARGUMENT: return "bracket";
    case SyntaxKind::L_PAREN: return "lp";
    case SyntaxKind::R_PAREN: return "rp";
    case SyntaxKind::QUOTED_ARGUMENT: return "quoted";
    case SyntaxKind::UNQUOTED_ARGUMENT: return "unq";
    case SyntaxKind::ERROR: return "error";
    default: return std::string(kind_name(kind));
  }
}

/// The token as `kind'text'`, with line breaks written as \n and \r.
std::string describe(const SyntaxToken& token) {
  std::string out = short_kind(token.kind()) + "'";
  for (char c : token.text()) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "'";
}

/// The tree as its ROOT children separated by blanks, each command in braces.
std::string shape(const SyntaxTree& tree) {
  std::string out;
  SyntaxNode root = tree.root();
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    if (!out.empty()) out += ' ';
    SyntaxElement child = root.child(i);
    if (child.is_token()) {
      out += describe(child.as_token());
      continue;
    }
    // Each child of a command is read as a token, which holds because commands are flat, as
    // check_tree confirms on the generated texts.
    SyntaxNode command = child.as_node();
    out += '{';
    for (std::size_t j = 0; j < command.child_count(); ++j) {
      if (j > 0) out += ' ';
      out += describe(command.child(j).as_token());
    }
    out += '}';
  }
  return out;
}

struct ShapeCase {
  int line;
  std::string input;
  std::string expected;
};

// Trivia between commands stays in the root, but whitespace and comments after a name wait for a
// '(' and so join that command, as in "foo # c\n(x)". A stray parenthesis, or a token other than
// an unquoted argument in the name's place, starts a command as an error token, and an unclosed
// quote swallows the rest of the text.
TEST(Parser, TreeShapes) {
  const std::vector<ShapeCase> cases = {
      {__LINE__, "", ""},
      {__LINE__, "  # only\n#[[c]]\n", "ws'  ' comment'# only' ws'\\n' comment'#[[c]]' ws'\\n'"},
      {__LINE__, "project(foo)\n", "{unq'project' lp'(' unq'foo' rp')'} ws'\\n'"},
      {__LINE__, "foo # c\n(x)", "{unq'foo' ws' ' comment'# c' ws'\\n' lp'(' unq'x' rp')'}"},
      {__LINE__, "foo\n\nbar(x)", "{unq'foo' ws'\\n\\n'} {unq'bar' lp'(' unq'x' rp')'}"},
      {__LINE__, "if((a))b", "{unq'if' lp'(' lp'(' unq'a' rp')' rp')'} {unq'b'}"},
      {__LINE__, "foo(a", "{unq'foo' lp'(' unq'a'}"},
      {__LINE__, "foo(a (b\n", "{unq'foo' lp'(' unq'a' ws' ' lp'(' unq'b' ws'\\n'}"},
      {__LINE__, ")x", "{error')'} {unq'x'}"},
      {__LINE__, "(a)", "{error'('} {unq'a'} {error')'}"},
      {__LINE__, "\"q\" (a b)", "{error'\"q\"' ws' ' lp'(' unq'a' ws' ' unq'b' rp')'}"},
      {__LINE__, "a[1]", "{unq'a'} {error'['} {unq'1'} {error']'}"},
      {__LINE__, "[[b]](x)", "{error'[[b]]' lp'(' unq'x' rp')'}"},
      {__LINE__, "\"open\n(x)", "{error'\"open\\n(x)'}"},
      // Everything inside the parentheses keeps its own kind, error spans included.
      {__LINE__, "f(\"q\" [[b]] # c\n] \\)",
       "{unq'f' lp'(' quoted'\"q\"' ws' ' bracket'[[b]]' ws' ' comment'# c' ws'\\n' error']' ws' ' unq'\\)'}"},
      {__LINE__, "a()b()", "{unq'a' lp'(' rp')'} {unq'b' lp'(' rp')'}"},
      {__LINE__, "a(x) # after\nb", "{unq'a' lp'(' unq'x' rp')'} ws' ' comment'# after' ws'\\n' {unq'b'}"},
      {__LINE__, "a\n", "{unq'a' ws'\\n'}"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    EXPECT_EQ(shape(parse_text(c.input)), c.expected);
  }
}

// Ranges are byte offsets with exclusive ends: the command in " foo(a)\n" starts after the space
// at 1 and ends at 7, leaving the line feed in the root.
TEST(Parser, RangesOfNodes) {
  SyntaxTree empty = parse_text("");
  EXPECT_EQ(empty.root().range(), (TextRange{0, 0}));
  EXPECT_EQ(empty.root().child_count(), 0u);

  SyntaxTree tree = parse_text(" foo(a)\n");
  EXPECT_EQ(tree.root().range(), (TextRange{0, 8}));
  SyntaxElement command = tree.root().child(1);
  ASSERT_TRUE(command.is_node());
  EXPECT_EQ(command.range(), (TextRange{1, 7}));
  EXPECT_EQ(command.as_node().text(), "foo(a)");
}

// Texts made of the bytes that matter to the grammar, whole UTF-8 characters and a
// few longer pieces, and texts mutated from real-looking commands.
std::vector<std::string> generated_texts() {
  // clang-format off
  const std::vector<std::string> pieces = {
      "(", ")", "#", "[", "]", "=", "\"", "\\", "\n", "\r", " ", "\t", ";", "$", "{", "}", "a", "Z", "x_y",
      std::string("\0", 1), "\v", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x8B", "\xC3\xA9", "\xEF\xBB\xBF",
      "[[", "]]", "[=[", "]=]", "#[[", "if(", "endif()", "\\\n"};
  // The seeds resemble commands with nested parentheses, escapes, a bracket comment and an
  // unclosed quote, so that mutations land near real structure.
  const std::vector<std::string> seeds = {
      "project(foo)\n", "if((a OR b) AND c)\n  set(X \"y\" [[z]]) # c\nendif()\n",
      "#[=[ long\ncomment ]=]\nfoo(a\\;b \"q\\\"\" ${V})\n", "a[1] (b) \"open\n"};
  // clang-format on
  std::mt19937 random(7151);
  // Returns a uniform index below `size`; every caller passes at least 1.
  auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
  std::vector<std::string> texts;
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    auto length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int k = 0; k < length; ++k) text += pieces[pick(pieces.size())];
    texts.push_back(std::move(text));
  }
  for (int round = 0; round < 5000; ++round) {
    std::string text = seeds[pick(seeds.size())];
    // Each mutated seed gets one to four edits: insert a piece, erase one to three bytes, or
    // overwrite a byte with a piece's first byte, which can cut a multi-byte character and leave
    // text that is not UTF-8.
    for (int edits = 1 + static_cast<int>(pick(4)); edits > 0; --edits) {
      // `at` may equal the size, so an insertion can land at the end, while erase and overwrite
      // skip that position.
      std::size_t at = pick(text.size() + 1);
      switch (pick(3)) {
        case 0: text.insert(at, pieces[pick(pieces.size())]); break;
        case 1:
          // std::string::erase removes at most the bytes left after `at`, so a count past the end
          // only shortens the text.
          if (at < text.size()) text.erase(at, 1 + pick(3));
          break;
        default:
          if (at < text.size()) text[at] = pieces[pick(pieces.size())][0];
          break;
      }
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

// Checks the invariants of every tree and returns the first violation, or "".
std::string check_tree(const std::string& text) {
  SyntaxTree tree = parse_text(text);
  SyntaxNode root = tree.root();
  // The root must span the whole input, from 0 to its size.
  if (root.range() != TextRange{0, static_cast<std::uint32_t>(text.size())}) return "root range";
  std::string joined;
  std::uint32_t offset = 0;
  // take accepts a token only if it starts where the previous one ended and is not empty, then
  // appends its text; with the final comparison this shows the tokens tile the input exactly once.
  auto take = [&](const SyntaxToken& token) -> std::string {
    if (token.range().start != offset) return "gap or overlap at " + std::to_string(offset);
    if (token.range().length() == 0) return "empty token";
    offset = token.range().end;
    joined += token.text();
    return "";
  };
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    SyntaxElement child = root.child(i);
    if (child.is_token()) {
      SyntaxKind kind = child.kind();
      if (kind != SyntaxKind::WHITESPACE && kind != SyntaxKind::COMMENT) return "non-trivia token in ROOT";
      if (auto fault = take(child.as_token()); !fault.empty()) return fault;
      continue;
    }
    SyntaxNode command = child.as_node();
    if (command.child_count() == 0) return "empty command";
    SyntaxKind first = command.child(0).kind();
    // A command starts with an unquoted argument or an error token; trivia must not open one.
    if (first != SyntaxKind::UNQUOTED_ARGUMENT && first != SyntaxKind::ERROR) return "bad first token";
    std::uint32_t command_start = offset;
    for (std::size_t j = 0; j < command.child_count(); ++j) {
      if (!command.child(j).is_token()) return "node inside a command";
      if (auto fault = take(command.child(j).as_token()); !fault.empty()) return fault;
    }
    // The command's range must run from its first token's start to its last token's end.
    if (command.range() != TextRange{command_start, offset}) return "command range";
    // The view walks every command without trouble and returns tokens of it.
    auto view = CommandNode::cast(command);
    // cast must accept every command node, and no whitespace token may be reported as an argument.
    if (!view) return "no view of a command";
    for (const SyntaxToken& arg : view->args()) {
      if (arg.range().start < command_start || arg.range().end > offset) return "argument outside its command";
      if (arg.kind() == SyntaxKind::WHITESPACE) return "whitespace argument";
    }
  }
  // Besides the offsets, the joined texts must equal the input byte for byte.
  if (joined != text) return "texts do not join to the input";
  return "";
}

TEST(Parser, EveryTreeReproducesItsInput) {
  for (const std::string& text : generated_texts()) {
    std::string fault = check_tree(text);
    if (!fault.empty()) {
      // Stops at the first fault so that only one text is reported.
      ADD_FAILURE() << fault << " for " << testing::PrintToString(text);
      break;
    }
  }
}

// CommandNode

struct ViewCase {
  int line;
  std::string input;
  std::string name;  // "-" for no name
  std::vector<std::string> args;
};

// The name is the first unquoted argument even after a stray token: for "q"(a b) the name is a and
// the error token "q" counts among the args. Comments and inner parentheses are arguments, but the
// command's own parentheses are not.
TEST(CommandNode, NameAndArgs) {
  const std::vector<ViewCase> cases = {
      {__LINE__, "project(foo)", "project", {"foo"}},
      {__LINE__, "if((a OR b) AND c)", "if", {"(", "a", "OR", "b", ")", "AND", "c"}},
      {__LINE__, "set(X # note\nY)", "set", {"X", "# note", "Y"}},
      {__LINE__, "foo(bar foo)", "foo", {"bar", "foo"}},
      {__LINE__, "foo \n", "foo", {}},
      {__LINE__, "foo()", "foo", {}},
      {__LINE__, "foo(a", "foo", {"a"}},
      {__LINE__, "\"q\"(a b)", "a", {"\"q\"", "b"}},
      {__LINE__, ")", "-", {")"}},
      {__LINE__, "f(\"a b\" [=[x]=] #[[c]] ])", "f", {"\"a b\"", "[=[x]=]", "#[[c]]", "]"}},
      {__LINE__, "f(a))", "f", {"a"}},
      {__LINE__, "f(((x)))", "f", {"(", "(", "x", ")", ")"}},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    SyntaxTree tree = parse_text(c.input);
    ASSERT_GE(tree.root().child_count(), 1u);
    auto view = CommandNode::cast(tree.root().child(0).as_node());
    ASSERT_TRUE(view.has_value());
    auto name = view->name();
    EXPECT_EQ(name ? std::string(name->text()) : std::string("-"), c.name);
    std::vector<std::string> args;
    for (const SyntaxToken& token : view->args()) {
      args.emplace_back(token.text());
      if (name) {
        // Tokens are compared, not texts, so in "foo(bar foo)" the second foo is still an
        // argument.
        EXPECT_FALSE(token == *name) << "the name is among the arguments";
      }
    }
    EXPECT_EQ(args, c.args);
  }
}

TEST(CommandNode, ArgsAreTheTreesOwnTokens) {
  SyntaxTree tree = parse_text("set(X \"y\")");
  auto view = CommandNode::cast(tree.root().child(0).as_node());
  ASSERT_TRUE(view.has_value());
  auto args = view->args();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1].kind(), SyntaxKind::QUOTED_ARGUMENT);
  // The quoted token covers bytes 6 to 9 of set(X "y"); after set, (, X and the space it is token
  // 4 of the tree, and it compares equal to that token.
  EXPECT_EQ(args[1].range(), (TextRange{6, 9}));
  EXPECT_TRUE(args[1] == tree.token(4));
}

// The pieces are the command's tokens but the name, with its own parentheses marked,
// shown here as <(> and <)>.
TEST(CommandNode, ArgsWithTrivia) {
  // Whitespace and comments between the name and '(' come first, and an error token before the
  // name stays among the pieces.
  const std::vector<ViewCase> cases = {
      {__LINE__, "foo(a (b) c)", "foo", {"<(>", "a", " ", "(", "b", ")", " ", "c", "<)>"}},
      {__LINE__, "foo \n (a # c\n)", "foo", {" \n ", "<(>", "a", " ", "# c", "\n", "<)>"}},
      {__LINE__, "foo(a", "foo", {"<(>", "a"}},
      {__LINE__, "\"q\"(a b)", "a", {"\"q\"", "<(>", " ", "b", "<)>"}},
      {__LINE__, "f(((x)))", "f", {"<(>", "(", "(", "x", ")", ")", "<)>"}},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    SyntaxTree tree = parse_text(c.input);
    auto view = CommandNode::cast(tree.root().child(0).as_node());
    ASSERT_TRUE(view.has_value());
    std::vector<std::string> pieces;
    for (const CommandNode::Piece& piece : view->args_with_trivia()) {
      std::string text(piece.token.text());
      pieces.push_back(piece.own_paren ? "<" + text + ">" : text);
    }
    EXPECT_EQ(pieces, c.args);
  }

  // Over every generated text: the name and the pieces hold each token of the command
  // once, in order, and `args` is the pieces without whitespace and own parentheses.
  for (const std::string& text : generated_texts()) {
    SCOPED_TRACE(testing::PrintToString(text));
    SyntaxTree tree = parse_text(text);
    for (std::size_t i = 0; i < tree.root().child_count(); ++i) {
      if (!tree.root().child(i).is_node()) continue;
      SyntaxNode node = tree.root().child(i).as_node();
      auto view = CommandNode::cast(node);
      // Every command node here comes from a parse, so cast is expected to succeed, as check_tree
      // also demands.
      std::optional<SyntaxToken> name = view->name();
      std::vector<SyntaxToken> tokens;
      std::vector<SyntaxToken> args;
      for (const CommandNode::Piece& piece : view->args_with_trivia()) {
        // Before each piece the name is put back where the node's next child is the name; for
        // "q"(a b) it goes after "q" and "(".
        if (name && tokens.size() < node.child_count() && node.child(tokens.size()).as_token() == *name) {
          tokens.push_back(*name);
        }
        tokens.push_back(piece.token);
        if (!piece.own_paren && piece.token.kind() != SyntaxKind::WHITESPACE) args.push_back(piece.token);
      }
      // A name with no piece after it, as in a command that is only foo, is added here.
      if (name && tokens.size() < node.child_count()) tokens.push_back(*name);
      ASSERT_EQ(tokens.size(), node.child_count());
      for (std::size_t j = 0; j < tokens.size(); ++j) ASSERT_TRUE(tokens[j] == node.child(j).as_token()) << j;
      ASSERT_EQ(args, view->args());
    }
  }
}

// The root node is not a command, so cast yields nothing.
TEST(CommandNode, CastRejectsOtherNodes) { EXPECT_FALSE(CommandNode::cast(parse_text("a()").root()).has_value()); }

TEST(CommandNode, UnclosedCommandAndItsLine) {
  // Each text and the line of its unclosed command, 0 for none.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"", 0},
      {"foo(a b)", 0},
      {"foo(a b)\n# c\n", 0},
      {"foo(a b", 1},
      {"set(x 1)\n\n  foo(\n", 3},
      {"a(x\n(y\n", 1},
      {"a((b)", 1},
      {"a((b))", 0},
      // No "(": a name and the text after it.
      {"foo", 0},
      {"foo #[[x", 0},
      {"(y", 0},
      // A token that runs to the end of the text takes the ")" with it.
      {"foo(a #[[x )", 1},
      {"foo(a \"b (\n)", 1},
      {"foo(a [=[x]])", 1},
      {"set(A b\\", 1},
      {"set(A b\\)", 1},
      // A stray token in the place of the name, a "(" among them.
      {"\"q\"(x", 1},
      {"((x", 1},
      // Lines are counted by line feeds alone.
      {"a()\r\rb(", 1},
      {"a()\r\n\r\nb(\r\n", 3},
  };
  for (auto [text, line] : cases) {
    SCOPED_TRACE(text);
    SyntaxTree tree = parse_text(text);
    std::optional<CommandNode> unclosed = unclosed_command(tree.root());
    ASSERT_EQ(unclosed.has_value(), line != 0);
    if (unclosed) {
      EXPECT_EQ(line_at(tree.text(), unclosed->syntax().range().start), line);
    }
  }
}

}  // namespace
}  // namespace drux
