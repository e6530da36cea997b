#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "analyzer/analyzer.hpp"
#include "analyzer/variables.hpp"
#include "parser/parser.hpp"

namespace drux {

static void PrintTo(const AnalysisResult& r, std::ostream* os) {
  auto list = [os](const std::vector<std::string>& words) {
    *os << "[";
    for (std::size_t i = 0; i < words.size(); ++i) *os << (i ? ", " : "") << '\'' << words[i] << '\'';
    *os << "]";
  };
  *os << "{" << r.name << " options=";
  list(r.schema.options);
  *os << " one=";
  list(r.schema.one_value_keywords);
  *os << " multi=";
  list(r.schema.multi_value_keywords);
  *os << (r.complete ? " complete}" : " incomplete}");
}

static void PrintTo(const Resolution& r, std::ostream* os) {
  *os << "{";
  for (const auto& w : r.words) *os << '\'' << w << "' ";
  *os << (r.resolved ? "resolved}" : "unresolved}");
}

namespace {

using Words = std::vector<std::string>;

AnalysisResult result(std::string name, Words options, Words one, Words multi, bool complete = true) {
  AnalysisResult r;
  r.name = std::move(name);
  r.schema.options = std::move(options);
  r.schema.one_value_keywords = std::move(one);
  r.schema.multi_value_keywords = std::move(multi);
  r.complete = complete;
  return r;
}

std::vector<AnalysisResult> analyze_text(std::string text) {
  SyntaxTree tree = parse_text(std::move(text));
  return Analyzer::analyze_file(tree.root());
}

struct FileCase {
  int line;
  const char* source;
  std::vector<AnalysisResult> expected;
};

TEST(Analyzer, Definitions) {
  // clang-format off
  const FileCase cases[] = {
      {__LINE__,
       "FUNCTION(My_Helper)\n  CMAKE_PARSE_ARGUMENTS(ARG QUIET DEST FILES ${ARGN})\nENDFUNCTION()\n",
       {result("my_helper", {"QUIET"}, {"DEST"}, {"FILES"})}},
      {__LINE__,
       "function(f)\n  cmake_parse_arguments(PARSE_ARGV 1 ARG OPT ONE MULTI)\nendfunction()\n",
       {result("f", {"OPT"}, {"ONE"}, {"MULTI"})}},
      {__LINE__, "Macro(Mac)\n  cmake_parse_arguments(ARG OPT ONE MULTI)\nEndMacro()\n",
       {result("mac", {"OPT"}, {"ONE"}, {"MULTI"})}},
      // Calls with too few arguments for their form are passed over; the first one
      // with enough arguments wins over later ones.
      {__LINE__,
       "function(f)\n"
       "  cmake_parse_arguments()\n"
       "  cmake_parse_arguments(ARG OPT ONE)\n"
       "  cmake_parse_arguments(PARSE_ARGV 0 ARG OPT ONE)\n"
       "  cmake_parse_arguments(ARG A B C)\n"
       "  cmake_parse_arguments(ARG D E F)\n"
       "endfunction()\n",
       {result("f", {"A"}, {"B"}, {"C"})}},
      // Only the exact upper-case PARSE_ARGV selects that form.
      {__LINE__, "function(f)\n  cmake_parse_arguments(parse_argv 1 X Y Z)\nendfunction()\n",
       {result("f", {"1"}, {"X"}, {"Y"})}},
      {__LINE__, "function(f)\n  cmake_parse_arguments(Parse_Argv 1 X Y)\nendfunction()\n",
       {result("f", {"1"}, {"X"}, {"Y"})}},
      // The name keeps its quotes; a comment before it is not an argument.
      {__LINE__, "function(\"Quoted\" a)\n  cmake_parse_arguments(ARG A \"\" \"\")\nendfunction()\n",
       {result("\"quoted\"", {"A"}, {}, {})}},
      {__LINE__, "function(# note\n  Real)\n  cmake_parse_arguments(ARG A \"\" \"\")\nendfunction()\n",
       {result("real", {"A"}, {}, {})}},
      // Unicode lower-casing of the stored name, final sigma included.
      {__LINE__, "function(My_\u039f\u0394\u039f\u03a3)\n  cmake_parse_arguments(ARG A \"\" \"\")\nendfunction()\n",
       {result("my_\u03bf\u03b4\u03bf\u03c2", {"A"}, {}, {})}},
      // Fixed command words fold ASCII letters only and must match in length.
      {__LINE__,
       "functions(a)\n  cmake_parse_arguments(ARG A \"\" \"\")\nendfunctions()\n"
       "fUnCtIoN(b)\n  CMake_Parse_Arguments(ARG B \"\" \"\")\n  cmake_parse_argument(ARG C \"\" \"\")\nEndFunction()\n",
       {result("b", {"B"}, {}, {})}},
      // A header without arguments is ignored; the definition inside it is found.
      {__LINE__,
       "function()\n  function(inner)\n    cmake_parse_arguments(ARG I \"\" \"\")\n  endfunction()\nendfunction()\n",
       {result("inner", {"I"}, {}, {})}},
      // An unclosed header is ignored; the commands after it stay at that level.
      {__LINE__, "function(outer)\n  function(inner)\n    cmake_parse_arguments(ARG I \"\" \"\")\n  endfunction()\n",
       {result("inner", {"I"}, {}, {})}},
      // Nested definitions: enclosing first; a nested call counts for the enclosing one.
      {__LINE__,
       "function(outer)\n  cmake_parse_arguments(ARG O \"\" \"\")\n"
       "  function(inner)\n    cmake_parse_arguments(ARG I \"\" \"\")\n  endfunction()\nendfunction()\n",
       {result("outer", {"O"}, {}, {}), result("inner", {"I"}, {}, {})}},
      {__LINE__,
       "function(outer)\n  function(inner)\n    cmake_parse_arguments(ARG I \"\" \"\")\n  endfunction()\nendfunction()\n",
       {result("outer", {"I"}, {}, {}), result("inner", {"I"}, {}, {})}},
      {__LINE__,
       "function(f)\n  macro(m)\n    cmake_parse_arguments(ARG M \"\" \"\")\n  endmacro()\n"
       "  cmake_parse_arguments(ARG F \"\" \"\")\nendfunction()\n",
       {result("f", {"M"}, {}, {}), result("m", {"M"}, {}, {})}},
      // An endfunction inside a macro body ends the function: openers and closers of
      // the other kind do not count, so f's body is only the macro header.
      {__LINE__,
       "function(f)\n  macro(m)\n  endfunction()\n  cmake_parse_arguments(ARG A \"\" \"\")\nendfunction()\n",
       {}},
      // A definition without a usable call gives nothing.
      {__LINE__, "function(f)\n  message(hi)\nendfunction()\nmacro(m)\nendmacro()\n", {}},
      // Both definitions of one name are reported.
      {__LINE__,
       "function(dup)\n  cmake_parse_arguments(ARG A \"\" \"\")\nendfunction()\n"
       "function(DUP)\n  cmake_parse_arguments(ARG B \"\" \"\")\nendfunction()\n",
       {result("dup", {"A"}, {}, {}), result("dup", {"B"}, {}, {})}},
      // Variables set outside a definition are not seen; a nested body starts from
      // empty tables, while the enclosing walk records sets inside nested bodies.
      {__LINE__, "set(G A)\nfunction(f)\n  cmake_parse_arguments(ARG \"${G}\" \"\" \"\")\nendfunction()\n",
       {result("f", {}, {}, {}, false)}},
      {__LINE__,
       "function(outer)\n  set(V A)\n  function(inner)\n    cmake_parse_arguments(ARG ${V} \"\" \"\")\n"
       "  endfunction()\nendfunction()\n",
       {result("outer", {"A"}, {}, {}), result("inner", {}, {}, {}, false)}},
      {__LINE__,
       "function(outer)\n  function(inner)\n    set(V A)\n  endfunction()\n"
       "  cmake_parse_arguments(ARG ${V} \"\" \"\")\nendfunction()\n",
       {result("outer", {"A"}, {}, {})}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ":\n" << c.source);
    EXPECT_EQ(analyze_text(c.source), c.expected);
  }
}

struct BodyCase {
  int line;
  const char* body;  // placed inside function(f); holds the call
  Words options;
  Words one;
  Words multi;
  bool complete;
};

TEST(Analyzer, VariableTracking) {
  // clang-format off
  const BodyCase cases[] = {
      {__LINE__, "set(OPTS A B E)\ncmake_parse_arguments(ARG \"${OPTS}\" ${OPTS} \"\")",
       {"A", "B", "E"}, {"A", "B", "E"}, {}, true},
      {__LINE__, "set(L1 \"A;B\")\nset(L2 \"A B\")\ncmake_parse_arguments(ARG ${L1} ${L2} \"\")",
       {"A", "B"}, {"A B"}, {}, true},
      {__LINE__, "set(OPTS A B)\ncmake_parse_arguments(ARG \"${OPTS};EXTRA\" \"${OPTS}${MISSING}\" \"\")",
       {"A", "B", "EXTRA"}, {"A", "B"}, {}, false},
      {__LINE__, "cmake_parse_arguments(ARG ${MISSING} \"\" \"\")", {}, {}, {}, false},
      // set: every further argument is a value; a set sees the variable's old value.
      {__LINE__, "set(L A)\nset(L ${L} B PARENT_SCOPE)\nset(E)\ncmake_parse_arguments(ARG ${L} ${E} \"\")",
       {"A", "B", "PARENT_SCOPE"}, {}, {}, true},
      {__LINE__, "set(\"X\" A)\ncmake_parse_arguments(ARG ${X} \"\" \"\")", {}, {}, {}, false},
      {__LINE__, "set(L A)\nunset(L)\nlist(REMOVE_ITEM L A)\nlist(PREPEND L B)\ncmake_parse_arguments(ARG ${L} \"\" \"\")",
       {"A"}, {}, {}, true},
      // list(APPEND): ASCII-folded keyword, creates the entry, an unresolved append
      // sticks until a set replaces the entry.
      {__LINE__,
       "set(OPTS A)\nlist(APPEND OPTS D)\nlist(append OPTS E)\nLIST(Append NEW X)\nlist(APPEND EMPTY)\n"
       "cmake_parse_arguments(ARG \"${OPTS}\" \"${NEW}\" ${EMPTY})",
       {"A", "D", "E"}, {"X"}, {}, true},
      {__LINE__, "list(APPEND L ${MISSING})\nlist(APPEND L A)\ncmake_parse_arguments(ARG ${L} \"\" \"\")",
       {"A"}, {}, {}, false},
      {__LINE__, "list(APPEND L ${MISSING})\nset(L B)\ncmake_parse_arguments(ARG ${L} \"\" \"\")", {"B"}, {}, {}, true},
      // foreach IN ITEMS: one pass per item; IN and ITEMS by Unicode upper-casing
      // (dotless i upper-cases to I).
      {__LINE__,
       "foreach(kw IN ITEMS A B)\n  list(APPEND OPTS ${kw})\nendforeach()\n"
       "FOREACH(kw in items C)\n  list(APPEND OPTS ${kw})\nENDFOREACH()\n"
       "foreach(kw \u0131n \u0131tems D)\n  list(APPEND OPTS ${kw})\nendforeach()\n"
       "cmake_parse_arguments(ARG ${OPTS} \"\" \"\")",
       {"A", "B", "C", "D"}, {}, {}, true},
      // Items come from variables; an unquoted word is never substituted; the
      // items' own flags are ignored.
      {__LINE__,
       "set(KW A B)\nforeach(k IN ITEMS ${KW} ${MISSING} C)\n  list(APPEND Q \"P_${k}\")\n  list(APPEND U P_${k})\n"
       "endforeach()\ncmake_parse_arguments(ARG \"${Q}\" \"${U}\" \"\")",
       {"P_A", "P_B", "P_C"}, {"P_${k}", "P_${k}", "P_${k}"}, {}, true},
      {__LINE__,
       "foreach(a IN ITEMS 1 2)\n  foreach(b IN ITEMS x y)\n    list(APPEND L \"${a}${b}\")\n  endforeach()\n"
       "endforeach()\ncmake_parse_arguments(ARG ${L} \"\" \"\")",
       {"1x", "1y", "2x", "2y"}, {}, {}, true},
      // The loop binding hides the variable inside the loop only.
      {__LINE__,
       "foreach(X IN ITEMS a)\n  set(X b)\n  list(APPEND L ${X})\nendforeach()\ncmake_parse_arguments(ARG ${L} ${X} \"\")",
       {"a"}, {"b"}, {}, true},
      // A nested loop of the same variable hides the outer binding for its own passes
      // only; after the loops the variable is unbound again.
      {__LINE__,
       "foreach(k IN ITEMS a b)\n  foreach(k IN ITEMS x)\n    list(APPEND L ${k})\n  endforeach()\n"
       "  list(APPEND L ${k})\nendforeach()\nlist(APPEND L ${k})\ncmake_parse_arguments(ARG ${L} \"\" \"\")",
       {"x", "a", "x", "b"}, {}, {}, false},
      // Without items the body is not walked.
      {__LINE__, "foreach(k IN ITEMS)\n  set(S x)\nendforeach()\ncmake_parse_arguments(ARG ${S} \"\" \"\")",
       {}, {}, {}, false},
      // Without its endforeach the would-be body is walked once, nothing bound.
      {__LINE__, "foreach(k IN ITEMS A)\nlist(APPEND L x ${k})\ncmake_parse_arguments(ARG ${L} \"\" \"\")",
       {"x"}, {}, {}, false},
      // Other foreach forms skip their whole body, matched by depth.
      {__LINE__,
       "foreach(k IN LISTS L)\n  set(S1 x)\nendforeach()\nforeach(i RANGE 3)\n  set(S2 x)\nendforeach()\n"
       "foreach(v a b)\n  set(S3 x)\nendforeach()\ncmake_parse_arguments(ARG \"${S1}${S2}\" ${S3} \"\")",
       {}, {}, {}, false},
      {__LINE__,
       "foreach(i RANGE 2)\n  foreach(j IN ITEMS 1)\n  endforeach()\n  set(S inner)\nendforeach()\nset(T outer)\n"
       "cmake_parse_arguments(ARG ${T} ${S} \"\")",
       {"outer"}, {}, {}, false},
      {__LINE__,
       "foreach(a IN ITEMS 1)\n  foreach(i RANGE 3)\n    set(S z)\n  endforeach()\n  list(APPEND L ${a})\nendforeach()\n"
       "cmake_parse_arguments(ARG ${L} ${S} \"\")",
       {"1"}, {}, {}, false},
      // The call is resolved without loop bindings, even inside a loop.
      {__LINE__, "foreach(k IN ITEMS A)\n  cmake_parse_arguments(ARG ${k} \"\" \"\")\nendforeach()", {}, {}, {}, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string source = std::string("function(f)\n") + c.body + "\nendfunction()\n";
    SCOPED_TRACE(testing::Message() << "line " << c.line << ":\n" << source);
    EXPECT_EQ(analyze_text(source), std::vector<AnalysisResult>{result("f", c.options, c.one, c.multi, c.complete)});
  }
}

TEST(Analyzer, ResolveArg) {
  VariableTable variables;
  variables["OPTS"] = {{"A", "B", "E"}, true};
  variables["BAD"] = {{"X"}, false};
  variables[""] = {{"EMPTY_NAME"}, true};
  LoopVariableTable loops{{"kw", "L"}, {"OPTS", "LOOP"}};
  struct Case {
    int line;
    const char* text;
    Words words;
    bool resolved;
  };
  const Case cases[] = {
      {__LINE__, "${OPTS}", {"LOOP"}, true},  // a loop binding comes first
      {__LINE__, "${BAD}", {"X"}, false},
      {__LINE__, "\"${BAD}\"", {"X"}, false},
      {__LINE__, "${MISSING}", {}, false},
      {__LINE__, "\"\"", {}, true},
      {__LINE__, "${}", {"EMPTY_NAME"}, true},
      {__LINE__, "\"${}\"", {"EMPTY_NAME"}, true},
      {__LINE__, "\"${OPTS\"", {"${OPTS"}, false},
      {__LINE__, "\"a${x;${kw}\"", {"a"}, false},  // the name runs to the first "}"
      {__LINE__, "\"${kw}${x\"", {"L${x"}, false},
      {__LINE__, "\"${kw}_${BAD};z\"", {"L_X", "z"}, false},
      {__LINE__, "\"${A}${B}\"", {}, false},
      {__LINE__, "\"${x}}\"", {}, false},  // one reference to the name x}
      {__LINE__, "${A}_x", {"${A}_x"}, true},
      {__LINE__, "${a${b}}", {"${a${b}}"}, true},
      {__LINE__, "[[A;B]]", {"[[A", "B]]"}, true},
      {__LINE__, "\"", {"\""}, true},
      {__LINE__, "\"a\\;b\"", {"a\\", "b"}, true},
      {__LINE__, "\" a ;; b; \"", {"a", "b"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    EXPECT_EQ(resolve_arg(c.text, variables, loops), (Resolution{c.words, c.resolved}));
  }
  // A list substituted into a quoted text is joined and split again.
  LoopVariableTable no_loops;
  EXPECT_EQ(resolve_arg("\"x${OPTS}y\"", variables, no_loops), (Resolution{{"xA", "B", "Ey"}, true}));
}

TEST(Analyzer, SplitCmakeList) {
  struct Case {
    const char* text;
    Words elements;
  };
  const Case cases[] = {
      {"", {}},
      {";", {}},
      {" a ; b ", {"a", "b"}},
      {"a b", {"a b"}},
      {"\u00a0a\u3000;\u2028b\t\n", {"a", "b"}},
      {"x\u200b", {"x\u200b"}},  // zero width space is not white space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(split_cmake_list(c.text), c.elements);
  }
}

std::vector<SyntaxNode> commands_of(const SyntaxTree& tree) {
  std::vector<SyntaxNode> commands;
  for (std::size_t i = 0; i < tree.root().child_count(); ++i)
    if (tree.root().child(i).is_node()) commands.push_back(tree.root().child(i).as_node());
  return commands;
}

TEST(Analyzer, CommandReading) {
  SyntaxTree tree = parse_text("set(X # note\n Y)\nif((a) \"q\" [[b]])\n");
  auto commands = commands_of(tree);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(command_args(commands[0]), (std::vector<std::string_view>{"X", "Y"}));
  EXPECT_EQ(command_args(commands[1]), (std::vector<std::string_view>{"(", "a", ")", "\"q\"", "[[b]]"}));
  ASSERT_TRUE(command_name(commands[1]).has_value());
  EXPECT_EQ(command_name(commands[1])->text(), "if");
  EXPECT_FALSE(command_name(tree.root()).has_value());
  EXPECT_TRUE(command_args(tree.root()).empty());
}

// Closers are matched by nesting depth with ASCII case folded; an opener that the
// list leaves open, and every other command, match nothing.
TEST(Analyzer, MatchBlocks) {
  SyntaxTree tree = parse_text("foreach(a)\nforeach(b)\nendforeach()\nEndForEach()\nforeach(c)\n");
  auto commands = detail::read_commands(commands_of(tree));
  constexpr std::size_t kNone = detail::kNoMatch;
  EXPECT_EQ(detail::match_blocks(commands, "foreach", "endforeach"),
            (std::vector<std::size_t>{3, 2, kNone, kNone, kNone}));
}

TEST(Analyzer, ProcessCommandsStartsFromTheGivenLoopBindings) {
  SyntaxTree tree = parse_text("set(A ${k})\nlist(APPEND A \"${k}2\")\n");
  auto commands = detail::read_commands(commands_of(tree));
  VariableTable variables;
  detail::process_commands_for_locals(commands, LoopVariableTable{{"k", "v"}}, variables);
  EXPECT_EQ(variables.size(), 1u);
  EXPECT_EQ(variables["A"], (Resolution{{"v", "v2"}, true}));
}

// A loop that is never closed runs no pass, so its items cost no work.
TEST(Analyzer, UnclosedLoopItemsAreNotCharged) {
  std::string source = "foreach(k IN ITEMS";
  for (int i = 0; i < 50; ++i) source += " item";
  source += ")\nset(B y)\n";
  SyntaxTree tree = parse_text(source);
  auto commands = detail::read_commands(commands_of(tree));
  VariableTable variables;
  WorkBudget budget(20);
  detail::process_commands_for_locals(commands, LoopVariableTable(), variables, &budget);
  EXPECT_FALSE(budget.exhausted());
  EXPECT_EQ(variables["B"], (Resolution{{"y"}, true}));
}

TEST(Analyzer, ResultsToRegistryKeepsTheLaterResult) {
  SchemaRegistry registry = results_to_registry(
      {result("dup", {"A"}, {}, {}), result("other", {}, {"B"}, {}, false), result("dup", {}, {}, {"C"})});
  ASSERT_EQ(registry.schemas.size(), 2u);
  FunctionSchema dup;
  dup.multi_value_keywords = {"C"};
  EXPECT_EQ(registry.schemas.at("dup"), dup);
  EXPECT_EQ(registry.schemas.at("other").one_value_keywords, Words{"B"});
}

// Each definition's walk has a bound of its own: a hostile definition ends
// incomplete without taking the work of the ordinary ones after it, however many
// hostile ones stand before them.
TEST(Analyzer, HostileDefinitionsLeaveLaterOnesWhole) {
  // 17 doublings make 131072 words, past any bound.
  std::string doubling = "function(f)\n  set(L A)\n  foreach(i IN ITEMS";
  for (int i = 1; i <= 17; ++i) doubling += " " + std::to_string(i);
  doubling +=
      ")\n    set(L ${L} ${L})\n  endforeach()\n  cmake_parse_arguments(X \"${L}\" \"\" \"\" ${ARGN})\nendfunction()\n";
  // Seven levels of ten items: ten million passes.
  std::string looping = "function(f)\n";
  for (int level = 0; level < 7; ++level)
    looping += "foreach(v" + std::to_string(level) + " IN ITEMS 0 1 2 3 4 5 6 7 8 9)\n";
  looping += "set(OPTS QUIET)\n";
  for (int level = 0; level < 7; ++level) looping += "endforeach()\n";
  looping += "cmake_parse_arguments(X \"${OPTS}\" \"\" \"\" ${ARGN})\nendfunction()\n";
  const std::string ordinary =
      "function(g)\n  cmake_parse_arguments(X \"QUIET\" \"DEST\" \"FILES\" ${ARGN})\nendfunction()\n";
  const AnalysisResult g = result("g", {"QUIET"}, {"DEST"}, {"FILES"});

  std::vector<AnalysisResult> results = analyze_text(doubling + ordinary);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0].complete);
  EXPECT_EQ(results[1], g);

  std::string many;
  for (int i = 0; i < 40; ++i) many += i % 2 == 0 ? doubling : looping;
  results = analyze_text(many + ordinary + ordinary);
  ASSERT_EQ(results.size(), 42u);
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(results[i].complete) << "definition " << i;
  EXPECT_EQ(results[40], g);
  EXPECT_EQ(results[41], g);

  // Two hostile definitions use up the shared pool; one nested deep after them
  // still has a reserve of its own.
  const std::string nested =
      "function(a)\nfunction(b)\nfunction(c)\n" + ordinary + "endfunction()\nendfunction()\nendfunction()\n";
  results = analyze_text(looping + looping + nested);
  ASSERT_EQ(results.size(), 6u);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(results[i].complete) << "definition " << i;
  EXPECT_EQ(results[5], g);
}

// Deep nesting is walked without recursion, so it cannot exhaust the call stack.
TEST(Analyzer, DeepNesting) {
  constexpr int kDepth = 100000;
  std::string source;
  for (int i = 0; i < kDepth; ++i) source += "function(f)\n";
  for (int i = 0; i < kDepth; ++i) source += "endfunction()\n";
  source += "function(g)\n";
  for (int i = 0; i < kDepth; ++i) source += "foreach(k IN ITEMS x)\n";
  source += "list(APPEND L ${k})\n";
  for (int i = 0; i < kDepth; ++i) source += "endforeach()\n";
  source += "cmake_parse_arguments(ARG ${L} \"\" \"\")\nendfunction()\n";
  EXPECT_EQ(analyze_text(source), std::vector<AnalysisResult>{result("g", {"x"}, {}, {})});
}

}  // namespace
}  // namespace drux
