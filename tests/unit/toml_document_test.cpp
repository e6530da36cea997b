#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

#include "repeated.hpp"
#include "schema/toml_document.hpp"

namespace drux {
namespace {

using drux::testing::repeated;

/// A header of `parts` parts, so the table it opens stands at depth `parts`.
std::string header(std::size_t parts) { return "[a" + repeated(".a", parts - 1) + "]\n"; }

/// `levels` arrays of tables, each inside the last element of the one before, so
/// the innermost element stands at depth 2 * `levels`.
std::string arrays_of_tables(std::size_t levels) {
  std::string text;
  for (std::size_t i = 1; i <= levels; ++i) text += "[[a" + repeated(".a", i - 1) + "]]\n";
  return text;
}

TEST(TomlDocument, ReadsUsableText) {
  const std::pair<int, std::string> cases[] = {
      {__LINE__, ""},
      {__LINE__, "\xEF\xBB\xBFline_width = 80\n"},
      // Non-ASCII text inside strings and comments.
      {__LINE__, "a = \"\xD0\x80\xC3\xBC\" # \xD0\x80\n'\xC3\xBC'.b = '\xD0\x80'\n"},
      {__LINE__, "s = \"\"\"\n\xD0\x80\\\n  x\xD0\x80\"\"\"\nt = '''\\\xD0\x80'''\n"},
      {__LINE__, "s = \"\\\\\xC3\xBC\"\nt = \"\"\"\\\\\xC3\xBC\"\"\"\n"},
      // What TOML 1.1 adds: line breaks and a trailing comma in inline tables, \e and
      // \x escapes, times without seconds.
      {__LINE__, "t = {\n  a = 1, # one\n  b = \"\\e\\x41\",\n}\nw = 07:32\n"},
      // Exactly at the bound: through headers, dotted keys, inline tables and arrays.
      {__LINE__, header(128)},
      {__LINE__, header(100) + "b" + repeated(".b", 27) + " = {}\n"},
      {__LINE__, "a = " + repeated("{ b = ", 127) + "{}" + repeated(" }", 127) + "\n"},
      {__LINE__, "a = " + repeated("[", 128) + repeated("]", 128) + "\n"},
      {__LINE__, arrays_of_tables(64)},
  };
  for (const auto& [line, text] : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << line);
    EXPECT_TRUE(parse_toml_document(text).has_value());
  }
}

TEST(TomlDocument, RefusesUnusableText) {
  const std::tuple<int, std::string, std::string> cases[] = {
      {__LINE__, "line_width = \n",
       "invalid TOML at line 1, column 14: error while parsing key-value pair: expected value, saw '\\n'"},
      // One level past the bound.
      {__LINE__, header(129), "tables nest deeper than 128 levels at line 1, column 257"},
      {__LINE__, header(100) + "b" + repeated(".b", 28) + " = {}\n",
       "tables nest deeper than 128 levels at line 2, column 61"},
      {__LINE__, "a = " + repeated("{ b = ", 128) + "{}" + repeated(" }", 128) + "\n",
       "tables nest deeper than 128 levels at line 1, column 773"},
      {__LINE__, "a = { k" + repeated(".k", 299) + " = 1 }\n",
       "tables nest deeper than 128 levels at line 1, column 518"},
      {__LINE__, arrays_of_tables(65), "tables nest deeper than 128 levels at line 65, column 1"},
      // So deep that the text alone tells.
      {__LINE__, header(500'000), "tables nest deeper than 128 levels at line 1, column 257"},
      {__LINE__, "[function_schemas.f" + repeated(".modes.m", 5000) + "]\n",
       "tables nest deeper than 128 levels at line 1, column 524"},
      // Columns count characters, as the library counts them: a byte order mark at the
      // start counts for none, a character of two bytes for one.
      {__LINE__, "\xEF\xBB\xBF" + header(129), "tables nest deeper than 128 levels at line 1, column 257"},
      {__LINE__, "[\"\xC3\xBC\"" + repeated(".a", 128) + "]\n",
       "tables nest deeper than 128 levels at line 1, column 259"},
      // Non-ASCII text where the library would test it as whitespace.
      {__LINE__, "a = \xD0\x80\n",
       "invalid TOML at line 1, column 5: a non-ASCII character outside a string or comment"},
      {__LINE__, "\xD0\x80 = 1\n",
       "invalid TOML at line 1, column 1: a non-ASCII character outside a string or comment"},
      {__LINE__, "\xC3\xBC = 1\n",
       "invalid TOML at line 1, column 1: a non-ASCII character outside a string or comment"},
      {__LINE__, "[\xC3\xBC]\n", "invalid TOML at line 1, column 2: a non-ASCII character outside a string or comment"},
      {__LINE__, "a = 1 \xC2\xA0\n",
       "invalid TOML at line 1, column 7: a non-ASCII character outside a string or comment"},
      // The library reads an unquoted value on to the end of the value, quotes included.
      {__LINE__, "a = 80'\xC9\x80'\n",
       "invalid TOML at line 1, column 8: a non-ASCII character outside a string or comment"},
      {__LINE__, "a = [1979-05-27 0\"\xD0\x80\"]\n",
       "invalid TOML at line 1, column 19: a non-ASCII character outside a string or comment"},
      {__LINE__, "a = 1\n\xEF\xBB\xBF",
       "invalid TOML at line 2, column 1: a non-ASCII character outside a string or comment"},
      {__LINE__, "s = \"\"\"\\\xD0\x80\"\"\"\n",
       "unsupported TOML at line 1, column 9: a non-ASCII character after a backslash in a multi-line string"},
      {__LINE__, "s = \"\"\"\\ \n\n  \xD0\x80\"\"\"\n",
       "unsupported TOML at line 3, column 3: a non-ASCII character after a backslash in a multi-line string"},
  };
  for (const auto& [line, text, reason] : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << line);
    auto parsed = parse_toml_document(text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), reason);
  }
}

TEST(TomlDocument, TextBoundHoldsTheTreeDepth) {
  struct Case {
    int line;
    const char* text;
    std::size_t depth;
    std::size_t bound;
  };
  // Each depth and bound worked out by hand; the bound counts a header part twice
  // and the last part of a key once even when its value is no table.
  const Case cases[] = {
      {__LINE__, "a = 1", 0, 1},
      {__LINE__, "a = {}", 1, 1},
      {__LINE__, "a = [[1], []]", 2, 2},
      {__LINE__, "[a.b]\nc.d = [[{ e.f = 1 }]]", 7, 10},
      {__LINE__, "[[a]]\n[[a.b]]\nc = {}", 5, 5},
      {__LINE__, "t = { a.b = 1,\n c = [ { d = {} } ] }", 4, 4},
      {__LINE__, "s = \"[{.\" # [[{{\nt = '.{'\nf = [1.5, 1979-05-27T07:32:00.5Z]", 1, 1},
      {__LINE__, "x.\"y.z\".'w' = 1.5", 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.text);
    toml::table document = toml::parse(c.text);
    EXPECT_EQ(toml_nesting_depth(document), c.depth);
    EXPECT_EQ(toml_text_nesting_bound(c.text), c.bound);
  }
}

}  // namespace
}  // namespace drux
