// Grouping of command-line tokens (flags with their values, redirections with their
// targets) and the packing of the groups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/command_argv.hpp"
#include "formatter/packing.hpp"

namespace drux {
namespace {

// The views point into the strings of `words`, so the vector passed in must outlive the result;
// each test below keeps its case's strings alive while their views are in use.
std::vector<std::string_view> views(const std::vector<std::string>& words) {
  return std::vector<std::string_view>(words.begin(), words.end());
}

TEST(FormatterCommandArgv, RedirectOperators) {
  // A leading descriptor number of any length is taken ("10>>"), and so is "2>&" without its
  // target, while a target glued on ("2>&1", ">file") or "2&>" is not an operator.
  for (const char* token : {"<", ">", "<<", ">>", "<>", ">|", "<&", ">&", "&>", "&>>", "2>", "10>>", "0<", "2>&"})
    EXPECT_TRUE(is_redirect_operator(token)) << token;
  for (const char* token : {"", "2", "22", "2&>", "2&>>", "2>&1", ">file", "a", ">>>", "&", "-"})
    EXPECT_FALSE(is_redirect_operator(token)) << token;
}

TEST(FormatterCommandArgv, Numbers) {
  // Signs, a dot at either end, exponents and inf, Infinity or NaN words are numbers; hex, a bare
  // sign, a lone exponent and trailing space are not.
  for (const char* token : {"5", "-5", "+5", "-2.5", "-.5", "5.", "-1e3", "1E+3", "-inf", "Infinity", "NaN", "-nan"})
    EXPECT_TRUE(is_number(token)) << token;
  for (const char* token : {"", "-", "--", "-x", "1e", ".", "-e3", "1.2.3", "0x10", "infinit", "5 "})
    EXPECT_FALSE(is_number(token)) << token;
}

TEST(FormatterCommandArgv, Grouping) {
  struct Case {
    std::vector<std::string> tokens;
    std::vector<std::string> groups;
  };
  // A flag takes the next token as its value unless that token is itself a flag, though "-5" and a
  // lone "-" count as values. "--output=x" already holds its value, a redirection at the end stays
  // alone, and "--" stops the grouping.
  const Case cases[] = {
      {{"-o", "out.txt"}, {"-o out.txt"}},
      {{"-j", "4"}, {"-j 4"}},
      {{"--output=x", "y"}, {"--output=x", "y"}},
      {{"-n", "-5"}, {"-n -5"}},
      {{"-n", "-x"}, {"-n", "-x"}},
      {{"-n", "-"}, {"-n -"}},
      {{"-v", ">", "log"}, {"-v", "> log"}},
      {{"2>", "err.txt"}, {"2> err.txt"}},
      {{"-x", "2>&1"}, {"-x 2>&1"}},
      {{"2>&1", "a"}, {"2>&1", "a"}},
      {{"--", "-o", "out.txt"}, {"--", "-o", "out.txt"}},
      {{"-o", "--", "-x", "y"}, {"-o", "--", "-x", "y"}},
      // A "--" taken as a redirection target does not stop the grouping.
      {{">", "--", "-o", "x"}, {"> --", "-o x"}},
      {{">", "-o"}, {"> -o"}},
      {{"-o"}, {"-o"}},
      {{"a", ">"}, {"a", ">"}},
      {{"cc", "-c", "x.c", "-o", "x.o"}, {"cc", "-c x.c", "-o x.o"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::string trace;
    // Brackets around each token keep empty tokens visible in a failure report.
    for (const std::string& t : c.tokens) trace += "[" + t + "]";
    SCOPED_TRACE(trace);
    std::vector<std::string_view> tokens = views(c.tokens);
    EXPECT_EQ(group_command_argv(tokens), c.groups);
  }
}

TEST(FormatterCommandArgv, Packing) {
  struct Case {
    const char* name;
    std::uint64_t indent;
    std::vector<std::string> header;
    std::vector<std::string> values;
    std::uint64_t width;
    LayoutLines expected;
  };
  // clang-format off
  const Case cases[] = {
      {"header and groups fit", 0, {"COMMAND"}, {"cc", "-o", "out.txt", "in.c"}, 26,
       {{"COMMAND cc -o out.txt in.c", 0, false}}},
      {"header alone, groups filled one level deeper", 1, {"COMMAND"}, {"cc", "-o", "out.txt", "in.c"}, 12,
       {{"COMMAND", 1, false}, {"cc", 2, false}, {"-o out.txt", 2, false}, {"in.c", 2, false}}},
      {"a flag and its value stay together beyond the width", 0, {}, {"-o", "out.txt", "a"}, 5,
       {{"-o out.txt", 0, false}, {"a", 0, false}}},
      {"empty header fills at the indent", 2, {}, {"a", "b"}, 100, {{"a b", 2, false}}},
      {"greedy filling up to the width", 0, {}, {"aa", "bb", "cc"}, 5, {{"aa bb", 0, false}, {"cc", 0, false}}},
      {"no values, no header", 0, {}, {}, 10, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string_view> header = views(c.header);
    std::vector<std::string_view> values = views(c.values);
    // Worked check of the first case: "COMMAND cc -o out.txt in.c" is 7+1+2+1+2+1+7+1+4 = 26
    // bytes, so width 26 keeps one line. A group wider than the width, such as "-o out.txt" at
    // width 5, is never split.
    EXPECT_EQ(pack_command_argv(c.indent, header, values, c.width), c.expected);
  }
}

}  // namespace
}  // namespace drux
