/*
 * Checks the map that generated_schemas() returns, keyed by lower-case command name, against
 * several kinds of expectation. Some rows are built from compact ExpectedRow entries through
 * schema_of and compared whole. Others are probed for single keywords, walked for naming, ordering
 * and positional rules, or counted by shape and keyword total after skipping the names in
 * kReplacedNames. shape_of and keyword_count reduce a FunctionSchema to the values those counts
 * group by. Every test makes its own call, and the last one shows that changing a returned map
 * leaves later calls untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "generated_schemas/generated_schemas.hpp"

namespace drux {
namespace {

using Words = std::vector<std::string>;

// An empty positional means the row sets no positional count at all, which is kept apart from
// PositionalSpec{0, 0}.
struct ExpectedRow {
  const char* name;
  std::optional<PositionalSpec> positional;
  Words options;
  Words one_value;
  Words multi_value;
};

// Starts from a default FunctionSchema and sets only the four fields, so comparing its result with
// a stored row also requires every other field of that row to hold its default.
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
  // clang-format off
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
  // clang-format on
  return rows;
}

/// The rows whose keyword texts are allowed to be other than plain upper-case words.
const std::set<std::string> kRowsWithSymbolKeywords = {
    "add_definitions", "cmake_diagnostic", "cmake_policy", "cmake_print_properties",
    "configure_file",  "feature_summary",  "try_run"};

// Accepts only ASCII lower-case letters, digits and underscores, so "Add_Jar" fails on its
// capitals; an empty name passes, which is why the length is checked separately.
bool is_lower_name(const std::string& name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The first character must be an upper-case letter, so texts such as "-DFOO", "@ONLY" or
// "<LANG>_STANDARD" fail and are allowed only in kRowsWithSymbolKeywords; digits and underscores
// may follow after it.
bool is_upper_word(const std::string& word) {
  if (word.empty() || word[0] < 'A' || word[0] > 'Z') return false;
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

TEST(GeneratedSchemas, FixedRowsMatchExactly) {
  const SchemaMap schemas = generated_schemas();
  for (const ExpectedRow& row : fixed_rows()) {
    SCOPED_TRACE(row.name);
    // ASSERT_NE returns from the whole test body, so a missing name also stops the check of every
    // later fixed row.
    const auto it = schemas.find(row.name);
    ASSERT_NE(it, schemas.end());
    EXPECT_EQ(it->second, schema_of(row));
  }
  // A row that sets nothing is the default schema, not a zero positional count.
  EXPECT_EQ(schemas.at("enable_testing"), FunctionSchema{});
  // The optional itself is empty, not set to a count of zero.
  EXPECT_FALSE(schemas.at("break").positional.has_value());
}

// Rows that take the keywords their calls are written with, including those of the
// command that a module function passes its arguments on to.
TEST(GeneratedSchemas, KeywordsOfForwardingAndQueryRows) {
  // none means the keyword must appear in none of the three lists of that row.
  enum class Kind { none, option, one_value, multi_value };
  struct Case {
    const char* name;
    const char* keyword;
    Kind kind;
  };
  const Case cases[] = {
      {"find_dependency", "CONFIG", Kind::option},
      {"find_dependency", "NO_MODULE", Kind::option},
      {"find_dependency", "NO_DEFAULT_PATH", Kind::option},
      {"find_dependency", "NO_CMAKE_FIND_ROOT_PATH", Kind::option},
      {"find_dependency", "REQUIRED", Kind::option},
      {"find_dependency", "REGISTRY_VIEW", Kind::one_value},
      {"find_dependency", "NAMES", Kind::multi_value},
      {"find_dependency", "CONFIGS", Kind::multi_value},
      {"find_dependency", "HINTS", Kind::multi_value},
      {"find_dependency", "PATHS", Kind::multi_value},
      {"find_dependency", "PATH_SUFFIXES", Kind::multi_value},
      {"find_dependency", "COMPONENTS", Kind::multi_value},
      {"try_compile", "NO_LOG", Kind::option},
      {"try_compile", "LOG_DESCRIPTION", Kind::one_value},
      {"try_compile", "SOURCES_TYPE", Kind::one_value},
      {"fetchcontent_populate", "QUIET", Kind::option},
      {"fetchcontent_populate", "GIT_REPOSITORY", Kind::one_value},
      {"fetchcontent_populate", "GIT_TAG", Kind::one_value},
      {"fetchcontent_populate", "GIT_SHALLOW", Kind::one_value},
      {"fetchcontent_populate", "URL_HASH", Kind::one_value},
      {"fetchcontent_populate", "SOURCE_DIR", Kind::one_value},
      {"fetchcontent_populate", "BINARY_DIR", Kind::one_value},
      {"fetchcontent_populate", "SUBBUILD_DIR", Kind::one_value},
      {"fetchcontent_populate", "URL", Kind::multi_value},
      {"fetchcontent_populate", "GIT_SUBMODULES", Kind::multi_value},
      {"fetchcontent_populate", "PATCH_COMMAND", Kind::multi_value},
      // QUERY WINDOWS_REGISTRY <key>: the word belongs to the QUERY list.
      {"cmake_host_system_information", "WINDOWS_REGISTRY", Kind::none},
      {"cmake_host_system_information", "QUERY", Kind::multi_value},
      {"cmake_host_system_information", "VALUE", Kind::one_value},
      {"cmake_add_fortran_subdirectory", "LINK_LIBRARIES", Kind::multi_value},
      {"cmake_add_fortran_subdirectory", "LINK_LIBS", Kind::multi_value},
  };
  const SchemaMap schemas = generated_schemas();
  // holds scans the whole list, so it does not rely on the sorted order that another test checks.
  auto holds = [](const Words& words, const char* word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.keyword);
    // at throws for a name missing from the map, and gtest reports the uncaught exception as a
    // failure of this test.
    const FunctionSchema& schema = schemas.at(c.name);
    // Each case checks all three lists, so a keyword filed under the wrong kind fails two
    // expectations, and one filed under two kinds fails as well.
    EXPECT_EQ(holds(schema.options, c.keyword), c.kind == Kind::option);
    EXPECT_EQ(holds(schema.one_value_keywords, c.keyword), c.kind == Kind::one_value);
    EXPECT_EQ(holds(schema.multi_value_keywords, c.keyword), c.kind == Kind::multi_value);
  }
}

TEST(GeneratedSchemas, EveryRowFollowsTheTableConventions) {
  const SchemaMap schemas = generated_schemas();
  for (const auto& [name, schema] : schemas) {
    SCOPED_TRACE(name);
    // Names are 2 to 51 characters long and use only the characters is_lower_name allows.
    EXPECT_GE(name.size(), 2u);
    EXPECT_LE(name.size(), 51u);
    EXPECT_TRUE(is_lower_name(name));

    // Only the positional count and the three keyword lists are ever set.
    FunctionSchema rest = schema;
    // Clearing the four fields a row may set and comparing with the default proves that nothing
    // else in the schema was filled in.
    rest.positional.reset();
    rest.options.clear();
    rest.one_value_keywords.clear();
    rest.multi_value_keywords.clear();
    EXPECT_EQ(rest, FunctionSchema{});

    if (schema.positional) {
      const PositionalSpec pos = *schema.positional;
      // Accepted shapes: (2, 4) passes because 4 >= 2, and (0, 0) passes the same way; (3, 0)
      // passes only through the second branch, with max 0 and min at least 1; (3, 1) fails both.
      EXPECT_TRUE(pos.max >= pos.min || (pos.max == 0 && pos.min >= 1)) << pos.min << ".." << pos.max;
    }

    // seen is shared by all three lists of one row, so a keyword may sit in only one of them.
    std::set<std::string> seen;
    for (const Words* list : {&schema.options, &schema.one_value_keywords, &schema.multi_value_keywords}) {
      for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string& word = (*list)[i];
        if (i > 0) {
          // Each neighbour must be strictly smaller, which keeps every list sorted in std::string
          // order with no repeats; for example "@ONLY" sorts before "COPYONLY" in configure_file
          // because '@' comes before the upper-case letters in ASCII.
          EXPECT_LT((*list)[i - 1], word);
        }
        EXPECT_TRUE(seen.insert(word).second) << "repeated keyword " << word;
        // Only the seven rows named in kRowsWithSymbolKeywords skip the plain-word check.
        if (!kRowsWithSymbolKeywords.contains(name)) {
          EXPECT_TRUE(is_upper_word(word)) << word;
        }
      }
    }
  }
}

/// Names that the hand-written table also defines; their generated rows are replaced
/// whole before any lookup, so only their presence is fixed.
// clang-format off
const std::set<std::string> kReplacedNames = {
    "add_custom_command", "add_custom_target", "add_executable", "add_library", "add_test",
    "cmake_dependent_option", "cmake_instrumentation", "cmake_language",
    "cmake_minimum_required", "cmake_parse_arguments", "cmake_path", "define_property",
    "elseif", "execute_process", "export", "externalproject_add", "fetchcontent_declare", "file",
    "find_file", "find_library", "find_package", "find_package_handle_standard_args",
    "find_path", "find_program", "foreach", "get_property", "if", "install", "list", "message",
    "option", "project", "set", "set_directory_properties", "set_property",
    "set_source_files_properties", "set_target_properties", "set_tests_properties", "string",
    "target_compile_definitions", "target_compile_features", "target_compile_options",
    "target_include_directories", "target_link_directories", "target_link_libraries",
    "target_link_options", "target_precompile_headers", "target_sources", "while"};
// clang-format on

using Shape = std::optional<std::pair<std::uint64_t, std::uint64_t>>;

// Turns the positional count into an optional pair so it can serve as a std::map key; nullopt
// keeps a row without a positional count apart from one with (0, 0).
Shape shape_of(const FunctionSchema& schema) {
  if (!schema.positional) return std::nullopt;
  return std::make_pair(schema.positional->min, schema.positional->max);
}

// Adds up all three lists; a row with zero here and no positional count is one that sets nothing.
std::size_t keyword_count(const FunctionSchema& schema) {
  return schema.options.size() + schema.one_value_keywords.size() + schema.multi_value_keywords.size();
}

TEST(GeneratedSchemas, HoldsEveryCommandOnce) {
  const SchemaMap schemas = generated_schemas();
  // With 342 rows and 49 replaced names that all exist, 342 - 49 = 293 rows remain, the total that
  // SizesOfRowsNotReplaced counts.
  EXPECT_EQ(schemas.size(), 342u);
  EXPECT_EQ(kReplacedNames.size(), 49u);
  for (const std::string& name : kReplacedNames) EXPECT_TRUE(schemas.contains(name)) << name;
  for (const char* name : {"vcpkg_check_linkage", "vcpkg_cmake_config_fixup", "vcpkg_cmake_configure",
                           "vcpkg_cmake_install", "vcpkg_from_github", "vcpkg_install_copyright"})
    EXPECT_FALSE(schemas.contains(name)) << name;
  // Names are stored lower-case only.
  EXPECT_FALSE(schemas.contains("ENDIF"));
  // Lookups compare the stored key exactly, so the upper-case and mixed-case spellings are not
  // found.
  EXPECT_FALSE(schemas.contains("Add_Jar"));
}

TEST(GeneratedSchemas, PositionalCountsOfNamedRows) {
  // The cases hold one row for each of the 28 shapes counted in SizesOfRowsNotReplaced, from no
  // positional count to (14, 0).
  const SchemaMap schemas = generated_schemas();
  // clang-format off
  const std::vector<std::pair<const char*, Shape>> cases = {
      {"break", std::nullopt},
      {"add_compiler_export_flags", std::make_pair(0, 1)},
      {"ctest_start", std::make_pair(0, 3)},
      {"add_compile_definitions", std::make_pair(1, 0)},
      {"build_name", std::make_pair(1, 1)},
      {"env_module_avail", std::make_pair(1, 2)},
      {"ctest_sleep", std::make_pair(1, 3)},
      {"list_prerequisites", std::make_pair(1, 4)},
      {"fixup_qt4_executable", std::make_pair(1, 6)},
      {"install_qt4_executable", std::make_pair(1, 7)},
      {"add_dependencies", std::make_pair(2, 0)},
      {"add_flex_bison_dependency", std::make_pair(2, 2)},
      {"check_include_file", std::make_pair(2, 3)},
      {"set_package_info", std::make_pair(2, 4)},
      {"cxxtest_add_test", std::make_pair(3, 0)},
      {"add_feature_info", std::make_pair(3, 3)},
      {"create_test_sourcelist", std::make_pair(4, 0)},
      {"check_library_exists", std::make_pair(4, 4)},
      {"install_qt4_plugin", std::make_pair(4, 6)},
      {"install_qt4_plugin_path", std::make_pair(4, 7)},
      {"flex_target", std::make_pair(5, 0)},
      {"check_prototype_definition", std::make_pair(5, 5)},
      {"gp_resolve_item", std::make_pair(5, 6)},
      {"get_prerequisites", std::make_pair(6, 7)},
      {"bison_target", std::make_pair(10, 0)},
      {"externaldata_add_test", std::make_pair(11, 0)},
      {"externaldata_add_target", std::make_pair(13, 13)},
      {"externaldata_expand_arguments", std::make_pair(14, 0)},
  };
  // clang-format on
  for (const auto& [name, shape] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(schemas.contains(name));
    // shape_of returns nullopt for break, so that case checks that no positional count is set,
    // while the pair cases check both numbers.
    EXPECT_EQ(shape_of(schemas.at(name)), shape);
  }
}

/// The sizes of the rows that reach a lookup (those the hand-written table does not
/// replace): how many have a positional count, of which shape, how many keywords.
TEST(GeneratedSchemas, SizesOfRowsNotReplaced) {
  const SchemaMap schemas = generated_schemas();
  // The counters split the same 293 rows two ways: empty 24 + positional_only 134 + with_keywords
  // 135 = 293, and without_positional 80 counts the 24 empty rows plus 56 rows that have keywords
  // but no positional count.
  std::size_t rows = 0, without_positional = 0, empty = 0, positional_only = 0, with_keywords = 0;
  // shortest starts at SIZE_MAX so the first keyword seen replaces it; if no kept row had keywords
  // it would stay there and the check for 2 would fail.
  std::size_t shortest = SIZE_MAX, longest = 0;
  std::map<Shape, std::size_t> shapes;
  std::vector<std::pair<std::size_t, std::string>> by_keywords;
  for (const auto& [name, schema] : schemas) {
    // Replaced rows are skipped before any counter moves, so every total below covers only the 293
    // remaining rows.
    if (kReplacedNames.contains(name)) continue;
    ++rows;
    const std::size_t keywords = keyword_count(schema);
    if (!schema.positional) ++without_positional;
    if (!schema.positional && keywords == 0) ++empty;
    if (schema.positional && keywords == 0) ++positional_only;
    if (keywords > 0) ++with_keywords;
    // Every kept row adds one to the count of its shape, so the expected map's values sum to 293,
    // with nullopt at 80 matching without_positional.
    ++shapes[shape_of(schema)];
    by_keywords.emplace_back(keywords, name);
    for (const Words* list : {&schema.options, &schema.one_value_keywords, &schema.multi_value_keywords}) {
      for (const std::string& word : *list) {
        shortest = std::min(shortest, word.size());
        longest = std::max(longest, word.size());
      }
    }
  }
  EXPECT_EQ(rows, 293u);
  EXPECT_EQ(without_positional, 80u);
  EXPECT_EQ(empty, 24u);
  EXPECT_EQ(positional_only, 134u);
  EXPECT_EQ(with_keywords, 135u);
  EXPECT_EQ(shortest, 2u);
  EXPECT_EQ(longest, 36u);

  // Sorting through reverse iterators gives descending order by keyword count, then by name, so a
  // tie at the top would be ordered by the name that sorts last.
  std::sort(by_keywords.rbegin(), by_keywords.rend());
  ASSERT_GE(by_keywords.size(), 3u);
  // ctest_test has 3 options, 22 one-value keywords and 1 multi-value keyword, 26 in all;
  // ctest_memcheck has 3 + 21 + 1 = 25, lacking EXCLUDE_FROM_FILE and INCLUDE_FROM_FILE but adding
  // DEFECT_COUNT.
  EXPECT_EQ(by_keywords[0], std::make_pair(std::size_t{26}, std::string("ctest_test")));
  EXPECT_EQ(by_keywords[1], std::make_pair(std::size_t{25}, std::string("ctest_memcheck")));
  // Requiring the third entry below 25 proves that no other row ties with either of the first two.
  EXPECT_LT(by_keywords[2].first, 25u);

  // p builds a Shape key from two numbers, keeping the table of expected counts short.
  const auto p = [](std::uint64_t min, std::uint64_t max) -> Shape { return std::make_pair(min, max); };
  // clang-format off
  const std::map<Shape, std::size_t> expected = {
      {std::nullopt, 80}, {p(0, 1), 7},   {p(0, 3), 1},   {p(1, 0), 26},  {p(1, 1), 27},
      {p(1, 2), 6},       {p(1, 3), 1},   {p(1, 4), 1},   {p(1, 6), 1},   {p(1, 7), 1},
      {p(2, 0), 30},      {p(2, 2), 50},  {p(2, 3), 3},   {p(2, 4), 1},   {p(3, 0), 10},
      {p(3, 3), 18},      {p(4, 0), 8},   {p(4, 4), 4},   {p(4, 6), 2},   {p(4, 7), 1},
      {p(5, 0), 1},       {p(5, 5), 4},   {p(5, 6), 2},   {p(6, 7), 2},   {p(10, 0), 1},
      {p(11, 0), 3},      {p(13, 13), 1}, {p(14, 0), 1},
  };
  // clang-format on
  EXPECT_EQ(shapes, expected);
}

TEST(GeneratedSchemas, CallsAreIndependent) {
  SchemaMap first = generated_schemas();
  const SchemaMap second = generated_schemas();
  EXPECT_EQ(first, second);
  // Changes to first, one keyword added to block and endif erased, must not show in a later call;
  // the third map still equals the second, and block still has only its two keywords.
  first.at("block").multi_value_keywords.push_back("EXTRA");
  first.erase("endif");
  const SchemaMap third = generated_schemas();
  EXPECT_EQ(second, third);
  EXPECT_EQ(third.at("block").multi_value_keywords, (Words{"PROPAGATE", "SCOPE_FOR"}));
}

}  // namespace
}  // namespace drux
