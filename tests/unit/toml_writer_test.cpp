/*
 * Tests write_pretty_toml, which turns a parsed TOML tree back into text. The `pretty` helper
 * parses a text with toml::parse and writes it again. The tests cover three things: the layout of
 * a settings file, other kinds of values that must read back as the same tree, and the nesting
 * depth where writing stops, which is the same depth where parse_toml_document stops reading.
 */
#include "schema/toml_writer.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "repeated.hpp"
#include "schema/toml_document.hpp"

namespace drux {
namespace {

using drux::testing::nested_tables;
using drux::testing::repeated;

std::string pretty(std::string_view document) {
  TomlWriteResult result = write_pretty_toml(toml::parse(document));
  // A failed write fails the test with its reason. The helper then returns "", so the comparison
  // that follows fails as well.
  EXPECT_TRUE(result.has_value()) << result.error();
  return result ? *result : "";
}

TEST(PrettyToml, DruxrcLayout) {
  EXPECT_EQ(pretty("function_schemas = {}"), "[function_schemas]\n");
  EXPECT_EQ(pretty(""), "");
  // Comments are dropped and keys are sorted byte-wise, so "Other" comes before "empty". Plain
  // keys come before tables, and each table value becomes its own dotted header, even an empty
  // one. A one-element array stays on one line.
  EXPECT_EQ(pretty(R"(# a comment
line_width = 80
[function_schemas.my_func]
options = ["A", "B"]
one_value_keywords = []
multi_value_keywords = [ "ONE" ]
[function_schemas.Other]
list_keyword_types = { X = "path" }
[function_schemas.empty]
[aaa]
indent_style = { tab = {} }
)"),
            "line_width = 80\n"
            "\n"
            "[aaa.indent_style.tab]\n"
            "\n"
            "[function_schemas.Other.list_keyword_types]\n"
            "X = \"path\"\n"
            "\n"
            "[function_schemas.empty]\n"
            "\n"
            "[function_schemas.my_func]\n"
            "multi_value_keywords = [\"ONE\"]\n"
            "one_value_keywords = []\n"
            "options = [\n"
            "    \"A\",\n"
            "    \"B\",\n"
            "]\n");
}

TEST(PrettyToml, OtherValuesReadBackUnchanged) {
  const char* document = R"(
b = true
f = [0.1, 100.0, 1e300, -0.0, inf, -inf, 5e-324]
i = [-9223372036854775808, 0xFF]
d = [1979-05-27T07:32:00.5-07:00, 1979-05-27, 07:32:00, 1979-05-27T07:32:00]
s = ["it's", "a\"b\\c", "multi\nline", ""]
nested = [[1, 2], [], [[3, 4]], [{ a = [5, 6] }, 7]]
"odd key" = { "x.y" = 1 }
[[points]]
x = 1
[points.meta]
tag = "m"
[[points]]
[[points]]
y = [1, 2]
)";
  toml::table original = toml::parse(document);
  std::string text = pretty(document);
  // Arrays of tables keep their order, and a subtable follows the element it belongs to.
  EXPECT_NE(text.find("[[points]]\nx = 1\n\n[points.meta]\ntag = \"m\"\n\n[[points]]\n\n[[points]]\ny = [\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("nested = [\n    [\n        1,\n        2,\n    ],\n    [],\n"), std::string::npos) << text;
  toml::table back = toml::parse(text);
  // Only the tree is compared, so any spelling of a value that means the same thing passes.
  EXPECT_EQ(back, original) << text;
}

TEST(PrettyToml, NestingStopsWhereReadingWould) {
  TomlWriteResult fits = write_pretty_toml(nested_tables(128));
  ASSERT_TRUE(fits.has_value());
  // 128 nested tables make one header of 128 parts, and that header still reads back.
  EXPECT_EQ(*fits, "[a" + repeated(".a", 127) + "]\n");
  EXPECT_TRUE(parse_toml_document(*fits).has_value());

  TomlWriteResult deeper = write_pretty_toml(nested_tables(129));
  ASSERT_FALSE(deeper.has_value());
  // Unlike the reading error, this message gives no line or column.
  EXPECT_EQ(deeper.error(), "tables nest deeper than 128 levels");
}

}  // namespace
}  // namespace drux
