#include "main/scan_run.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "analyzer/analyzer.hpp"
#include "config/config.hpp"
#include "parser/parser.hpp"
#include "repeated.hpp"
#include "schema/toml_writer.hpp"

namespace drux {
namespace {

using drux::testing::nested_tables;
using drux::testing::repeated;

namespace fs = std::filesystem;

FunctionSchema keywords(std::vector<std::string> options, std::vector<std::string> one,
                        std::vector<std::string> multi) {
  FunctionSchema schema;
  schema.options = std::move(options);
  schema.one_value_keywords = std::move(one);
  schema.multi_value_keywords = std::move(multi);
  return schema;
}

/// The updated document as written back, or the failure message.
std::string updated_text(const std::string& text, const SchemaRegistry& registry) {
  auto updated = update_druxrc_document(text, registry);
  if (!updated) return "error: " + updated.error();
  TomlWriteResult written = write_pretty_toml(*updated);
  return written ? *written : "serialize error: " + written.error();
}

struct UpdateCase {
  int line;
  std::string druxrc;
  std::string expected;
};

TEST(DruxrcUpdate, ReplacesScannedEntriesAndKeepsTheRest) {
  SchemaRegistry registry;
  registry.schemas["my_func"] = keywords({"A", "B"}, {"DEST"}, {});
  const std::string entry =
      "[function_schemas.my_func]\nmulti_value_keywords = []\none_value_keywords = [\"DEST\"]\n"
      "options = [\n    \"A\",\n    \"B\",\n]\n";
  const std::string not_a_table = "error: function_schemas is not a TOML table in .druxrc";
  const UpdateCase cases[] = {
      {__LINE__, "", entry},
      {__LINE__, "# only a comment\n", entry},
      {__LINE__, "[function_schemas]\n", entry},
      // The old entry goes whole, whatever it held; other keys stay, sorted.
      {__LINE__,
       "z = 1\n[function_schemas.my_func]\npositional = [1, 1]\n[function_schemas.my_func.modes.X]\noptions = []\n"
       "[tool]\nname = \"t\"\n",
       "z = 1\n\n" + entry + "\n[tool]\nname = \"t\"\n"},
      // Keys compare byte for byte: an entry in another letter case stays beside.
      {__LINE__, "function_schemas.My_Func.options = [\"K\"]\n",
       "[function_schemas.My_Func]\noptions = [\"K\"]\n\n" + entry},
      // An inline table is a table; it comes back in document form.
      {__LINE__, "function_schemas = { other = { options = [\"O\"] } }\n",
       entry + "\n[function_schemas.other]\noptions = [\"O\"]\n"},
      {__LINE__, "function_schemas = \"none\"\n", not_a_table},
      {__LINE__, "function_schemas = []\n", not_a_table},
      {__LINE__, "[[function_schemas]]\nname = \"x\"\n", not_a_table},
      {__LINE__, "line_width = \n", "error: Failed to parse .druxrc as TOML table"},
      {__LINE__, "a = 1\na = 2\n", "error: Failed to parse .druxrc as TOML table"},
      // Nested past the bound: stored back, it would be a file that nothing reads.
      {__LINE__, "x = { k" + repeated(".k", 299) + " = 1 }\n", "error: Failed to parse .druxrc as TOML table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    EXPECT_EQ(updated_text(c.druxrc, registry), c.expected);
  }
}

TEST(DruxrcUpdate, StoresOnlyTextThatReadsBack) {
  toml::table plain;
  plain.insert("line_width", 80);
  auto stored = druxrc_text(plain);
  ASSERT_TRUE(stored.has_value()) << stored.error();
  EXPECT_EQ(*stored, "line_width = 80\n");

  // No document read from a file is either of these; they stand for a writer that
  // went wrong.
  auto refused = druxrc_text(nested_tables(129));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Failed to serialize .druxrc: tables nest deeper than 128 levels\n");

  toml::table bad_date;
  bad_date.insert("when", toml::date{1979, 13, 27});
  refused = druxrc_text(bad_date);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Failed to serialize .druxrc: the written document would not read back as TOML\n");
}

TEST(DruxrcUpdate, WrittenSchemasReadBackThroughTheConfiguration) {
  SchemaRegistry registry;
  registry.schemas["my.func"] = keywords({"QUIET"}, {"DESTINATION", "NAME"}, {"FILES"});
  registry.schemas["plain"] = keywords({}, {}, {});
  registry.schemas["ünï \"quoted\""] = keywords({"A\\B"}, {}, {"x y"});
  std::string text = updated_text("line_width = 70\n", registry);

  std::string pattern = (fs::temp_directory_path() / "drux-druxrc-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  std::ofstream(dir / ".druxrc", std::ios::binary) << text;
  Config config = Config::discover(dir);
  fs::remove_all(dir);

  EXPECT_EQ(config.line_width, 70u);
  for (const auto& [name, schema] : registry.schemas) {
    SCOPED_TRACE(name);
    auto found = config.function_schemas.schemas.find(name);
    ASSERT_NE(found, config.function_schemas.schemas.end()) << text;
    EXPECT_EQ(found->second, schema);
  }
}

/// The analysis results of `source`, as the scan run gets them.
std::vector<AnalysisResult> analyze(const std::string& source) {
  SyntaxTree tree = parse_text(source);
  return Analyzer::analyze_file(tree.root());
}

std::string doubling(const std::string& name, int times) {
  std::string source = "function(" + name + ")\n  set(L A)\n";
  for (int i = 0; i < times; ++i) source += "  set(L ${L} ${L})\n";
  return source + "  cmake_parse_arguments(ARG \"${L}\" \"ONE\" \"\" ${ARGN})\nendfunction()\n";
}

std::string nested_loops(const std::string& name, int depth) {
  std::string source = "function(" + name + ")\n";
  for (int i = 0; i < depth; ++i) source += "foreach(v" + std::to_string(i) + " IN ITEMS 0 1 2 3 4 5 6 7 8 9)\n";
  source += "set(OPTS QUIET)\n";
  for (int i = 0; i < depth; ++i) source += "endforeach()\n";
  return source + "cmake_parse_arguments(ARG \"${OPTS}\" \"\" \"\" ${ARGN})\nendfunction()\n";
}

TEST(AnalysisBound, HostileDefinitionsEndIncompleteInsteadOfHanging) {
  // 2^16 words stay below the bound and resolve as always.
  auto results = analyze(doubling("below", 16));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].complete);
  EXPECT_EQ(results[0].schema.options, std::vector<std::string>(65536, "A"));
  EXPECT_EQ(results[0].schema.one_value_keywords, std::vector<std::string>{"ONE"});

  // 2^17 words pass the list bound; 2^60 would never end.
  for (int times : {17, 60}) {
    SCOPED_TRACE(times);
    results = analyze(doubling("above", times));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].complete);
  }

  // Three nested loops of ten items are 1,110 passes; ten of them are 10^10.
  results = analyze(nested_loops("few", 3));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].complete);
  EXPECT_EQ(results[0].schema.options, std::vector<std::string>{"QUIET"});
  results = analyze(nested_loops("many", 10));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].complete);

  // The bound holds for each definition: what comes after a hostile definition
  // is read as in a file of its own.
  const std::string simple = "macro(simple)\ncmake_parse_arguments(ARG \"Q\" \"\" \"\" ${ARGN})\nendmacro()\n";
  results = analyze(nested_loops("many", 10) + simple);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0].complete);
  EXPECT_TRUE(results[1].complete);
  EXPECT_EQ(results[1].schema.options, std::vector<std::string>{"Q"});
}

}  // namespace
}  // namespace drux
