#include "main/format_run.hpp"

#include <string>

#include <gtest/gtest.h>

#include "formatter/line_ends.hpp"

namespace drux {
namespace {

std::string report_line(const std::string& name) {
  return "f.cmake: command `" + name + "` formatted multi-line but has no schema (run `drux scan` to discover it)\n";
}

struct ReportCase {
  int line;
  std::string source;
  std::string expected;
};

TEST(MissingSchemaReport, ReportsLongOrCommentedCommandsWithoutSchema) {
  SchemaRegistry registry;
  registry.schemas["known"] = FunctionSchema{};
  registry.schemas["Upper"] = FunctionSchema{};  // stored unchanged, so never found
  const ReportCase cases[] = {
      // The one-line text "foo(aaa bbb)" is 12 bytes: at the limit, then one over.
      {__LINE__, "foo(aaa bbb)\n", ""},
      {__LINE__, "foo(aaa bbbb)\n", report_line("foo")},
      // Blanks and line breaks of the source count as single spaces.
      {__LINE__, "foo(\n  aaa     bbb\n)\n", ""},
      {__LINE__, "foo  (aaa bbb)\n", ""},
      // Nested parentheses are separate tokens with a space on each side.
      {__LINE__, "f(aa (bb))\n", ""},
      {__LINE__, "f(aaa (bb))\n", report_line("f")},
      // A comment among the arguments is reported however short the command.
      {__LINE__, "foo(a # c\n)\n", report_line("foo")},
      {__LINE__, "foo(#[[c]] a)\n", report_line("foo")},
      // A command with a schema is never reported; the lookup lower-cases the name.
      {__LINE__, "known(aaaaaaaa bbbbbbbb # c\n)\n", ""},
      {__LINE__, "KNOWN(aaaaaaaa bbbbbbbb)\n", ""},
      {__LINE__, "Upper(aaaaaaaa bbbbbbbb)\n", report_line("Upper")},
      // Commands inside blocks count, and their indentation does not.
      {__LINE__, "if(x)\n    foo(aaa bbb)\n    FOO(aaa bbbb)\nendif()\n", report_line("FOO")},
      // A node without a name is skipped; a name without "(" is measured as "name()".
      {__LINE__, "\"a long quoted stray text\"\n", ""},
      {__LINE__, "abcdefghijk\n", report_line("abcdefghijk")},
      {__LINE__, "abcdefghij\n", ""},
      // Read as the driver reads a file: a text whose every line feed follows a
      // carriage return is measured as its LF twin, as it is laid out; a text with a
      // line feed alone as it stands.
      {__LINE__, "foo(\"ab\r\ncd\")\r\n", ""},
      {__LINE__, "foo(\"ab\r\ncd\")\n", report_line("foo")},
      {__LINE__, "foo(\"abc\r\ncd\")\r\n", report_line("foo")},
      // Several reports of one file, in file order.
      {__LINE__, "b(# x\n)\na(aaaaaaaaaaa)\n", report_line("b") + report_line("a")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    const FileText file(c.source);
    EXPECT_EQ(missing_schema_report("f.cmake", file.root(), registry, 12), c.expected);
  }
}

}  // namespace
}  // namespace drux
