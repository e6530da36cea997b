#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "generated_schemas/generated_schemas.hpp"

namespace drux {
namespace {

using Words = std::vector<std::string>;

struct ExpectedRow {
  const char* name;
  std::optional<PositionalSpec> positional;
  Words options;
  Words one_value;
  Words multi_value;
};

FunctionSchema schema_of(const ExpectedRow& row) {
  FunctionSchema schema;
  schema.positional = row.positional;
  schema.options = row.options;
  schema.one_value_keywords = row.one_value;
  schema.multi_value_keywords = row.multi_value;
  return schema;
}

/// Rows whose every field is fixed: the rows that set nothing, the block openers and
/// closers, the rows with keyword texts that are not plain words, and the largest rows.
const std::vector<ExpectedRow>& fixed_rows() {
  static const std::vector<ExpectedRow> rows = {
      {"break", {}, {}, {}, {}},
      {"check_function_exists", {}, {}, {}, {}},
      {"cmake_pop_check_state", {}, {}, {}, {}},
      {"cmake_print_variables", {}, {}, {}, {}},
      {"cmake_reset_check_state", {}, {}, {}, {}},
      {"continue", {}, {}, {}, {}},
      {"csharp_set_designer_cs_properties", {}, {}, {}, {}},
      {"csharp_set_windows_forms_properties", {}, {}, {}, {}},
      {"csharp_set_xaml_cs_properties", {}, {}, {}, {}},
      {"ecos_add_include_directories", {}, {}, {}, {}},
      {"ecos_use_arm_elf_tools", {}, {}, {}, {}},
      {"ecos_use_i386_elf_tools", {}, {}, {}, {}},
      {"ecos_use_ppc_eabi_tools", {}, {}, {}, {}},
      {"enable_testing", {}, {}, {}, {}},
      {"endblock", {}, {}, {}, {}},
      {"externalproject_add_step", {}, {}, {}, {}},
      {"externalproject_add_steptargets", {}, {}, {}, {}},
      {"fetchcontent_makeavailable", {}, {}, {}, {}},
      {"link_libraries", {}, {}, {}, {}},
      {"print_disabled_features", {}, {}, {}, {}},
      {"print_enabled_features", {}, {}, {}, {}},
      {"protobuf_generate_python", {}, {}, {}, {}},
      {"remove_definitions", {}, {}, {}, {}},
      {"select_library_configurations", {}, {}, {}, {}},
      {"block", {}, {}, {}, {"PROPAGATE", "SCOPE_FOR"}},
      {"else", PositionalSpec{0, 1}, {}, {}, {}},
      {"endforeach", PositionalSpec{0, 1}, {}, {}, {}},
      {"endfunction", PositionalSpec{0, 1}, {}, {}, {}},
      {"endif", PositionalSpec{0, 1}, {}, {}, {}},
      {"endmacro", PositionalSpec{0, 1}, {}, {}, {}},
      {"endwhile", PositionalSpec{0, 1}, {}, {}, {}},
      {"function", PositionalSpec{1, 0}, {}, {}, {}},
      {"macro", PositionalSpec{1, 0}, {}, {}, {}},
      {"add_definitions", {}, {"-DFOO"}, {}, {"-DBAR"}},
      {"cmake_diagnostic",
       {},
       {"DEMOTE", "GET", "NO_RECURSE", "PROMOTE", "PUSH", "RECURSE", "SET"},
       {"CMD_<CATEGORY>"},
       {}},
      {"cmake_policy", {}, {"CMP<NNNN>", "GET", "NEW", "OLD", "PUSH", "SET"}, {"VERSION"}, {}},
      {"cmake_print_properties",
       {},
       {"<TARGETS", "DIRECTORIES", "PROPERTIES", "SOURCES", "TESTS"},
       {"CACHE_ENTRIES"},
       {}},
      {"configure_file",
       PositionalSpec{2, 0},
       {"@ONLY", "COPYONLY", "CRLF", "DOS", "ESCAPE_QUOTES", "LF", "NO_SOURCE_PERMISSIONS",
        "USE_SOURCE_PERMISSIONS", "WIN32"},
       {"NEWLINE_STYLE"},
       {"FILE_PERMISSIONS"}},
      {"feature_summary",
       {},
       {"<TYPE>_PACKAGES_NOT_FOUND", "DISABLED_FEATURES", "ENABLED_FEATURES", "WHAT"},
       {},
       {}},
      {"try_run",
       PositionalSpec{2, 0},
       {"NO_CACHE", "NO_LOG"},
       {"<LANG>_EXTENSIONS", "<LANG>_STANDARD", "<LANG>_STANDARD_REQUIRED",
        "COMPILE_OUTPUT_VARIABLE", "LOG_DESCRIPTION", "RUN_OUTPUT_STDERR_VARIABLE",
        "RUN_OUTPUT_STDOUT_VARIABLE", "RUN_OUTPUT_VARIABLE", "SOURCES_TYPE", "WORKING_DIRECTORY"},
       {"ARGS", "CMAKE_FLAGS", "COMPILE_DEFINITIONS", "COPY_FILE", "LINK_LIBRARIES", "LINK_OPTIONS",
        "SOURCES", "SOURCE_FROM_CONTENT", "SOURCE_FROM_FILE", "SOURCE_FROM_VAR"}},
      {"ctest_test",
       {},
       {"APPEND", "QUIET", "STOP_ON_FAILURE"},
       {"BUILD", "CAPTURE_CMAKE_ERROR", "END", "EXCLUDE", "EXCLUDE_FIXTURE",
        "EXCLUDE_FIXTURE_CLEANUP", "EXCLUDE_FIXTURE_SETUP", "EXCLUDE_FROM_FILE", "EXCLUDE_LABEL",
        "INCLUDE", "INCLUDE_FROM_FILE", "INCLUDE_LABEL", "OUTPUT_JUNIT", "PARALLEL_LEVEL", "PRESET",
        "RESOURCE_SPEC_FILE", "RETURN_VALUE", "SCHEDULE_RANDOM", "START", "STOP_TIME", "STRIDE",
        "TEST_LOAD"},
       {"REPEAT"}},
      {"ctest_memcheck",
       {},
       {"APPEND", "QUIET", "STOP_ON_FAILURE"},
       {"BUILD", "CAPTURE_CMAKE_ERROR", "DEFECT_COUNT", "END", "EXCLUDE", "EXCLUDE_FIXTURE",
        "EXCLUDE_FIXTURE_CLEANUP", "EXCLUDE_FIXTURE_SETUP", "EXCLUDE_LABEL", "INCLUDE",
        "INCLUDE_LABEL", "OUTPUT_JUNIT", "PARALLEL_LEVEL", "PRESET", "RESOURCE_SPEC_FILE",
        "RETURN_VALUE", "SCHEDULE_RANDOM", "START", "STOP_TIME", "STRIDE", "TEST_LOAD"},
       {"REPEAT"}},
  };
  return rows;
}

/// The rows whose keyword texts are allowed to be other than plain upper-case words.
const std::set<std::string> kRowsWithSymbolKeywords = {
    "add_definitions", "cmake_diagnostic", "cmake_policy", "cmake_print_properties",
    "configure_file",  "feature_summary",  "try_run"};

bool is_lower_name(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool is_upper_word(const std::string& word) {
  if (word.empty() || word[0] < 'A' || word[0] > 'Z') return false;
  return std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

TEST(GeneratedSchemas, FixedRowsMatchExactly) {
  const SchemaMap schemas = generated_schemas();
  for (const ExpectedRow& row : fixed_rows()) {
    SCOPED_TRACE(row.name);
    const auto it = schemas.find(row.name);
    ASSERT_NE(it, schemas.end());
    EXPECT_EQ(it->second, schema_of(row));
  }
  // A row that sets nothing is the default schema, not a zero positional count.
  EXPECT_EQ(schemas.at("enable_testing"), FunctionSchema{});
  EXPECT_FALSE(schemas.at("break").positional.has_value());
}

TEST(GeneratedSchemas, EveryRowFollowsTheTableConventions) {
  const SchemaMap schemas = generated_schemas();
  for (const auto& [name, schema] : schemas) {
    SCOPED_TRACE(name);
    EXPECT_GE(name.size(), 2u);
    EXPECT_LE(name.size(), 51u);
    EXPECT_TRUE(is_lower_name(name));

    // Only the positional count and the three keyword lists are ever set.
    FunctionSchema rest = schema;
    rest.positional.reset();
    rest.options.clear();
    rest.one_value_keywords.clear();
    rest.multi_value_keywords.clear();
    EXPECT_EQ(rest, FunctionSchema{});

    if (schema.positional) {
      const PositionalSpec pos = *schema.positional;
      EXPECT_TRUE(pos.max >= pos.min || (pos.max == 0 && pos.min >= 1))
          << pos.min << ".." << pos.max;
    }

    std::set<std::string> seen;
    for (const Words* list :
         {&schema.options, &schema.one_value_keywords, &schema.multi_value_keywords}) {
      for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string& word = (*list)[i];
        if (i > 0) {
          EXPECT_LT((*list)[i - 1], word);
        }
        EXPECT_TRUE(seen.insert(word).second) << "repeated keyword " << word;
        if (!kRowsWithSymbolKeywords.contains(name)) {
          EXPECT_TRUE(is_upper_word(word)) << word;
        }
      }
    }
  }
}

TEST(GeneratedSchemas, CallsAreIndependent) {
  SchemaMap first = generated_schemas();
  const SchemaMap second = generated_schemas();
  EXPECT_EQ(first, second);
  first.at("block").multi_value_keywords.push_back("EXTRA");
  first.erase("endif");
  const SchemaMap third = generated_schemas();
  EXPECT_EQ(second, third);
  EXPECT_EQ(third.at("block").multi_value_keywords, (Words{"PROPAGATE", "SCOPE_FOR"}));
}

}  // namespace
}  // namespace drux
