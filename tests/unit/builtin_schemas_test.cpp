/*
 * Checks the builtin schema table, which combines a generated layer with a hand-written layer in
 * which each hand-written entry replaces any generated entry of the same name. Small helpers turn
 * list types, maps and keys into sorted strings so that unordered maps compare equal regardless of
 * insertion order. expect_same_schema builds on them to compare two schemas field by field,
 * recursing into modes and sections. The tests check the layering and that each call returns an
 * independent copy. They then pin the hand-written layer through per-entry counts, conventions
 * that hold across the whole table, keyword roles and list types, and full expected schemas for a
 * few commands.
 */
#include "builtin_schemas/builtin_schemas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "builtin_schemas/hand_written_schemas.hpp"
#include "generated_schemas/generated_schemas.hpp"
#include "schema/schema.hpp"

namespace drux {
namespace {

using Words = std::vector<std::string>;

// Renders a ListType as text so that failures print something readable. Only n_per_line carries
// its count: n_per_line(2) gives "n_per_line 2". The "?" after the switch covers kind values
// outside the five enumerators.
std::string describe(ListType type) {
  switch (type.kind) {
    case ListType::Kind::packed: return "packed";
    case ListType::Kind::path: return "path";
    case ListType::Kind::command_argv: return "command_argv";
    case ListType::Kind::n_per_line: return "n_per_line " + std::to_string(type.n);
    case ListType::Kind::condition: return "condition";
  }
  return "?";
}

// Flattens the map into "KEYWORD kind" strings and sorts them, so two maps with equal entries
// inserted in different orders compare equal. For example, {"FILES": path} becomes "FILES path".
std::vector<std::string> sorted_list_types(const OrderedMap<ListType>& types) {
  std::vector<std::string> out;
  for (const auto& [keyword, type] : types) out.push_back(keyword + " " + describe(type));
  std::sort(out.begin(), out.end());
  return out;
}

// Returns only the keys, sorted. The caller compares key sets first and recurses into the values
// afterwards.
Words sorted_keys(const OrderedMap<FunctionSchema>& map) {
  Words keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Field-by-field comparison; the maps of a schema carry no order, so they are
// compared as sets of entries, nested schemas recursively.
void expect_same_schema(const FunctionSchema& actual, const FunctionSchema& expected, const std::string& where) {
  // Traces stack as the recursion goes deeper, so a nested failure carries a path such as "list
  // mode TRANSFORM section REPLACE".
  SCOPED_TRACE(where);
  // The word lists are plain vectors compared in order, so reordering keywords in a schema fails
  // these checks even though the maps below ignore order.
  EXPECT_EQ(actual.positional, expected.positional);
  EXPECT_EQ(actual.no_break_first_argument, expected.no_break_first_argument);
  EXPECT_EQ(actual.simple_keywords, expected.simple_keywords);
  EXPECT_EQ(actual.options, expected.options);
  EXPECT_EQ(actual.one_value_keywords, expected.one_value_keywords);
  EXPECT_EQ(actual.multi_value_keywords, expected.multi_value_keywords);
  // Map entries are compared as sorted text, so the insertion order of list_keyword_types does not
  // matter.
  EXPECT_EQ(sorted_list_types(actual.list_keyword_types), sorted_list_types(expected.list_keyword_types));
  // Compared through describe, so a mismatch prints kind names rather than raw values.
  EXPECT_EQ(describe(actual.default_list_type), describe(expected.default_list_type));
  // Compared with operator== inside EXPECT_TRUE, so a failure reports only that the two differ,
  // not what each holds.
  EXPECT_TRUE(actual.compound_list_keywords == expected.compound_list_keywords);
  EXPECT_EQ(actual.path_keywords, expected.path_keywords);
  // The key sets are checked first. The loop below recurses only into keys that both schemas hold,
  // so a key present on one side only is reported once, by this line.
  EXPECT_EQ(sorted_keys(actual.modes), sorted_keys(expected.modes));
  // Each nested mode is compared in full, with its key appended to the trace path.
  for (const auto& [key, mode] : expected.modes)
    if (const FunctionSchema* found = actual.modes.find(key)) expect_same_schema(*found, mode, where + " mode " + key);
  // Sections get the same treatment as modes, labelled "section" in the trace.
  EXPECT_EQ(sorted_keys(actual.subparsers), sorted_keys(expected.subparsers));
  for (const auto& [key, section] : expected.subparsers)
    if (const FunctionSchema* found = actual.subparsers.find(key))
      expect_same_schema(*found, section, where + " section " + key);
}

// Builds a schema whose only non-default field is its positional bounds. Most modes and sections
// in the expected schemas below are of this form.
FunctionSchema with_positional(std::uint64_t min, std::uint64_t max) {
  FunctionSchema schema;
  schema.positional = PositionalSpec{min, max};
  return schema;
}

// The names the hand-written layer must hold. Tests use the list only for membership, so its order
// carries no meaning. The first test asserts that it has 55 names.
const Words kHandWrittenNames = {"if",
                                 "elseif",
                                 "while",
                                 "project",
                                 "cmake_minimum_required",
                                 "fetchcontent_declare",
                                 "externalproject_add",
                                 "define_property",
                                 "add_custom_target",
                                 "add_custom_command",
                                 "foreach",
                                 "set_property",
                                 "get_property",
                                 "target_include_directories",
                                 "target_compile_options",
                                 "target_compile_definitions",
                                 "target_compile_features",
                                 "target_link_options",
                                 "target_link_directories",
                                 "target_precompile_headers",
                                 "target_sources",
                                 "add_library",
                                 "add_executable",
                                 "install",
                                 "set_target_properties",
                                 "set_source_files_properties",
                                 "set_directory_properties",
                                 "set_tests_properties",
                                 "add_test",
                                 "execute_process",
                                 "find_package",
                                 "target_link_libraries",
                                 "find_package_handle_standard_args",
                                 "option",
                                 "cmake_dependent_option",
                                 "set",
                                 "file",
                                 "export",
                                 "cmake_path",
                                 "cmake_language",
                                 "list",
                                 "string",
                                 "message",
                                 "cmake_parse_arguments",
                                 "vcpkg_check_linkage",
                                 "vcpkg_cmake_config_fixup",
                                 "vcpkg_cmake_configure",
                                 "vcpkg_cmake_install",
                                 "vcpkg_from_github",
                                 "vcpkg_install_copyright",
                                 "cmake_instrumentation",
                                 "find_file",
                                 "find_library",
                                 "find_path",
                                 "find_program"};

// Checks that the merged table holds each hand-written entry unchanged, holds each other generated
// entry unchanged, and holds nothing else.
TEST(BuiltinSchemas, HandWrittenLayerReplacesGeneratedEntriesWhole) {
  const SchemaMap generated = generated_schemas();
  const SchemaMap hand_written = hand_written_schemas();
  const SchemaMap table = builtin_schemas();

  // The ASSERT guards the list itself. Together with the contains checks below, an equal layer
  // size means the layer holds exactly these names, provided the list has no repeats.
  ASSERT_EQ(kHandWrittenNames.size(), 55u);
  EXPECT_EQ(hand_written.size(), 55u);
  // Counts hand-written names with no generated counterpart. Only those grow the table, since the
  // others replace a generated entry of the same name.
  std::size_t added = 0;
  for (const std::string& name : kHandWrittenNames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(hand_written.contains(name));
    ASSERT_TRUE(table.contains(name));
    // Whole replacement: nothing of a generated entry of the same name survives.
    EXPECT_EQ(table.at(name), hand_written.at(name));
    // Worked example: if the generated layer has 400 entries and 3 of the hand-written names are
    // new, the table must end up with 403.
    if (!generated.contains(name)) ++added;
    // Names are lower case, so a lookup of the command in any letter case finds it.
    SchemaRegistry registry{table};
    // For example, "set" is looked up as "SET"; get must still find an entry.
    EXPECT_NE(registry.get(unicode_upper(name)), nullptr);
  }
  // Every generated entry that no hand-written entry overrides passes through unchanged.
  for (const auto& [name, schema] : generated) {
    if (!hand_written.contains(name)) {
      EXPECT_EQ(table.at(name), schema) << name;
    }
  }
  // Rules out stray entries: overridden names must not be counted twice, and nothing may come from
  // outside the two layers.
  EXPECT_EQ(table.size(), generated.size() + added);

  // The vcpkg helpers come from the hand-written layer whatever the generated one holds.
  for (const char* name : {"vcpkg_check_linkage", "vcpkg_cmake_config_fixup", "vcpkg_cmake_configure",
                           "vcpkg_cmake_install", "vcpkg_from_github", "vcpkg_install_copyright"})
    EXPECT_TRUE(table.contains(name)) << name;
}

// Mutating one result of builtin_schemas must leave other results, and any later call, untouched.
// This shows that the table is not shared between calls.
TEST(BuiltinSchemas, CallsBuildIndependentTables) {
  SchemaMap first = builtin_schemas();
  const SchemaMap second = builtin_schemas();
  EXPECT_EQ(first, second);
  // Changes both a nested section and a top-level field, so sharing at either depth is detected.
  // It dereferences the LIBRARY section without a check, relying on install having that section,
  // which FullySpecifiedEntries also verifies.
  first.at("install").subparsers.find("LIBRARY")->options.push_back("CHANGED");
  first.at("if").default_list_type = ListType::packed();
  EXPECT_NE(first, second);
  // A fresh call still equals the unmodified copy, so the mutation did not reach any state that
  // builtin_schemas reuses.
  EXPECT_EQ(second, builtin_schemas());
}

// One row per hand-written entry: its positional bounds, no_break_first_argument,
// its default list type and the number of entries of each of its lists and maps.
struct Shape {
  // Key looked up in hand_written_schemas.
  const char* name;
  // An empty optional means the entry sets no positional spec at all.
  std::optional<PositionalSpec> positional;
  bool no_break;
  // Expected sizes of simple_keywords, options, one_value_keywords, multi_value_keywords and
  // list_keyword_types, in that order.
  std::size_t simple, options, one, multi, list_types;
  ListType default_list_type;
  // Expected sizes of compound_list_keywords, modes and subparsers; subparsers appear as
  // "sections" throughout this file.
  std::size_t compound, modes, sections;
};

// Pins the top-level shape of every hand-written entry. A change to any keyword list alters a
// count here, even when the other tests do not look at that word.
TEST(BuiltinSchemas, EveryEntryHasItsBoundsAndListSizes) {
  const auto none = std::optional<PositionalSpec>{};
  // Wraps the bounds exactly as given. The rows pass them through verbatim, including pairs such
  // as (1, 0) and (2, 0).
  const auto pos = [](std::uint64_t min, std::uint64_t max) { return std::optional<PositionalSpec>{{min, max}}; };
  // Short names keep each row on one line. Only if, elseif and while use the condition default.
  const ListType P = ListType::packed();
  const ListType C = ListType::condition();
  // The rows follow the same order as kHandWrittenNames.
  const std::vector<Shape> shapes = {
      // name, positional, nb, simple, opt, one, multi, lt, dlt, cl, modes, sub
      {"if", none, false, 0, 0, 0, 0, 0, C, 0, 0, 0},
      {"elseif", none, false, 0, 0, 0, 0, 0, C, 0, 0, 0},
      {"while", none, false, 0, 0, 0, 0, 0, C, 0, 0, 0},
      {"project", pos(1, 1), false, 0, 0, 3, 1, 0, P, 0, 0, 0},
      {"cmake_minimum_required", none, false, 0, 1, 1, 0, 0, P, 0, 0, 0},
      {"fetchcontent_declare", none, false, 0, 2, 9, 1, 0, P, 0, 0, 0},
      {"externalproject_add", none, false, 0, 0, 18, 4, 0, P, 0, 0, 0},
      {"define_property", none, false, 0, 8, 3, 0, 0, P, 0, 0, 0},
      {"add_custom_target", pos(1, 1), true, 0, 4, 4, 4, 4, P, 0, 0, 0},
      {"add_custom_command", none, false, 0, 7, 5, 5, 3, P, 0, 0, 0},
      {"foreach", none, true, 0, 0, 0, 0, 0, P, 1, 0, 0},
      {"set_property", none, true, 0, 2, 8, 1, 0, P, 0, 0, 0},
      {"get_property", none, false, 0, 4, 9, 0, 0, P, 0, 0, 0},
      {"target_include_directories", pos(1, 1), false, 3, 3, 0, 3, 3, P, 0, 0, 0},
      {"target_compile_options", pos(1, 1), false, 3, 1, 0, 3, 0, P, 0, 0, 0},
      {"target_compile_definitions", pos(1, 1), false, 3, 0, 0, 3, 0, P, 0, 0, 0},
      {"target_compile_features", pos(1, 1), false, 3, 0, 0, 3, 0, P, 0, 0, 0},
      {"target_link_options", pos(1, 1), false, 3, 1, 0, 3, 0, P, 0, 0, 0},
      {"target_link_directories", pos(1, 1), false, 3, 1, 0, 3, 3, P, 0, 0, 0},
      {"target_precompile_headers", pos(1, 1), false, 3, 0, 1, 3, 3, P, 0, 0, 0},
      {"target_sources", pos(1, 1), false, 3, 0, 0, 3, 3, P, 0, 0, 1},
      {"add_library", none, false, 0, 8, 0, 0, 0, P, 0, 0, 0},
      {"add_executable", none, false, 0, 5, 0, 0, 0, P, 0, 0, 0},
      {"install", none, false, 0, 4, 4, 8, 3, P, 0, 0, 13},
      {"set_target_properties", pos(1, 0), true, 0, 0, 0, 1, 1, P, 0, 0, 0},
      {"set_source_files_properties", pos(1, 0), false, 0, 0, 2, 1, 1, P, 0, 0, 0},
      {"set_directory_properties", none, false, 0, 0, 0, 1, 1, P, 0, 0, 0},
      {"set_tests_properties", pos(1, 0), false, 0, 0, 1, 1, 1, P, 0, 0, 0},
      {"add_test", none, false, 0, 2, 2, 2, 1, P, 0, 0, 0},
      {"execute_process", none, false, 0, 7, 11, 1, 1, P, 0, 0, 0},
      {"find_package", pos(1, 2), false, 0, 6, 1, 4, 0, P, 0, 0, 0},
      {"target_link_libraries", pos(1, 1), false, 0, 0, 0, 3, 0, P, 0, 0, 0},
      {"find_package_handle_standard_args", pos(1, 1), false, 0, 4, 4, 1, 1, P, 0, 0, 0},
      {"option", pos(1, 1), true, 0, 0, 0, 0, 0, P, 0, 0, 0},
      {"cmake_dependent_option", pos(1, 1), true, 0, 0, 0, 0, 0, P, 0, 0, 0},
      {"set", pos(1, 1), true, 0, 0, 0, 0, 0, P, 0, 0, 1},
      {"file", none, true, 0, 14, 10, 2, 3, P, 0, 3, 0},
      {"export", none, false, 0, 2, 3, 1, 1, P, 0, 0, 0},
      {"cmake_path", none, true, 0, 11, 10, 0, 0, P, 0, 7, 0},
      {"cmake_language", none, true, 0, 0, 0, 0, 0, P, 0, 6, 0},
      {"list", none, true, 0, 16, 1, 0, 0, P, 0, 3, 0},
      {"string", none, true, 0, 2, 4, 0, 0, P, 0, 29, 0},
      {"message", pos(0, 100), false, 0, 0, 0, 0, 0, P, 0, 14, 0},
      {"cmake_parse_arguments", pos(4, 100), false, 0, 0, 0, 0, 0, P, 0, 1, 0},
      {"vcpkg_check_linkage", none, false, 0, 2, 0, 0, 0, P, 0, 0, 0},
      {"vcpkg_cmake_config_fixup", none, false, 0, 2, 3, 0, 0, P, 0, 0, 0},
      {"vcpkg_cmake_configure", none, false, 0, 3, 3, 4, 0, P, 0, 0, 0},
      {"vcpkg_cmake_install", none, false, 0, 2, 0, 0, 0, P, 0, 0, 0},
      {"vcpkg_from_github", none, false, 0, 0, 7, 1, 0, P, 0, 0, 0},
      {"vcpkg_install_copyright", none, false, 0, 0, 1, 1, 0, P, 0, 0, 0},
      {"cmake_instrumentation", none, false, 0, 0, 2, 4, 1, P, 0, 0, 0},
      {"find_file", pos(2, 0), false, 0, 13, 3, 4, 0, P, 0, 0, 0},
      {"find_library", pos(2, 0), false, 0, 14, 3, 4, 0, P, 0, 0, 0},
      {"find_path", pos(2, 0), false, 0, 13, 3, 4, 0, P, 0, 0, 0},
      {"find_program", pos(2, 0), false, 0, 14, 3, 4, 0, P, 0, 0, 0},
  };
  // Guards against a row being dropped or duplicated without the count being updated.
  ASSERT_EQ(shapes.size(), 55u);
  const SchemaMap table = hand_written_schemas();
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    // Uses find rather than at, so a missing name becomes a traced test failure instead of an
    // exception.
    auto it = table.find(shape.name);
    ASSERT_NE(it, table.end());
    const FunctionSchema& s = it->second;
    EXPECT_EQ(s.positional, shape.positional);
    EXPECT_EQ(s.no_break_first_argument, shape.no_break);
    EXPECT_EQ(s.simple_keywords.size(), shape.simple);
    EXPECT_EQ(s.options.size(), shape.options);
    EXPECT_EQ(s.one_value_keywords.size(), shape.one);
    EXPECT_EQ(s.multi_value_keywords.size(), shape.multi);
    EXPECT_EQ(s.list_keyword_types.size(), shape.list_types);
    // Compares ListType values directly, unlike the describe-based comparisons elsewhere in this
    // file.
    EXPECT_EQ(s.default_list_type, shape.default_list_type);
    EXPECT_EQ(s.compound_list_keywords.size(), shape.compound);
    EXPECT_EQ(s.modes.size(), shape.modes);
    EXPECT_EQ(s.subparsers.size(), shape.sections);
    // Every hand-written entry leaves path_keywords empty; path lists appear only through
    // list_keyword_types.
    EXPECT_TRUE(s.path_keywords.empty());
  }
}

// Properties that hold across the whole hand-written layer, counted over every
// entry and every nested schema.
TEST(BuiltinSchemas, TableWideConventions) {
  // Walks every entry and every nested mode and section, counting features and collecting distinct
  // words, and then checks the totals.
  const SchemaMap table = hand_written_schemas();
  // positional_entries counts top-level entries with a positional spec; positional_nested counts
  // modes and sections at any depth that have one.
  std::size_t positional_entries = 0, positional_nested = 0;
  // Buckets each list_keyword_types value. other_types must stay zero, so a value such as packed,
  // condition or n_per_line(3) stored in any such map fails the test.
  std::size_t path_types = 0, command_argv_types = 0, pairs_types = 0, other_types = 0;
  // A set, so a word used in many places counts once; the final total counts distinct spellings.
  std::set<std::string> words;

  // Held in std::function because the lambda calls itself, which a plain auto lambda cannot name.
  // Depth is 0 for a top-level entry, and is_section tells whether the schema came from subparsers
  // rather than modes.
  std::function<void(const FunctionSchema&, int, bool)> walk = [&](const FunctionSchema& s, int depth,
                                                                   bool is_section) {
    // The ternary picks which counter to increment based on depth.
    if (s.positional) ++(depth == 0 ? positional_entries : positional_nested);
    // Rules for nested schemas: they never set no_break_first_argument, never have modes, and a
    // section has no sections of its own. A mode may still have sections, as in list → TRANSFORM →
    // REPLACE, which reaches the maximum depth of 2.
    if (depth > 0) {
      EXPECT_FALSE(s.no_break_first_argument);
      EXPECT_TRUE(s.modes.empty());
      EXPECT_TRUE(!is_section || s.subparsers.empty());
      EXPECT_LE(depth, 2);
    }
    EXPECT_TRUE(s.path_keywords.empty());
    for (const auto& [keyword, type] : s.list_keyword_types) {
      words.insert(keyword);
      // Exact equality with factory-built values, so n_per_line with any count other than 2 falls
      // through to other_types.
      if (type == ListType::path())
        ++path_types;
      else if (type == ListType::command_argv())
        ++command_argv_types;
      else if (type == ListType::n_per_line(2))
        ++pairs_types;
      else
        ++other_types;
    }
    // Pointers to the four word lists let one loop insert all of them.
    for (const Words* list : {&s.simple_keywords, &s.options, &s.one_value_keywords, &s.multi_value_keywords})
      words.insert(list->begin(), list->end());
    // Both the compound keyword's name and every word of each header group count. For foreach
    // these are IN plus ITEMS, LISTS and ZIP_LISTS.
    for (const auto& compound : s.compound_list_keywords) {
      words.insert(compound.name);
      for (const auto& header : compound.headers) words.insert(header.begin(), header.end());
    }
    // Mode and section keys count as words before the walk descends into them at depth + 1.
    for (const auto& [key, mode] : s.modes) {
      words.insert(key);
      walk(mode, depth + 1, false);
    }
    for (const auto& [key, section] : s.subparsers) {
      words.insert(key);
      walk(section, depth + 1, true);
    }
  };

  Words no_break;
  for (const auto& [name, schema] : table) {
    SCOPED_TRACE(name);
    // Each top-level name is already lower case, which the case-insensitive registry lookup in the
    // first test depends on.
    EXPECT_EQ(name, unicode_lower(name));
    words.insert(name);
    if (schema.no_break_first_argument) no_break.push_back(name);
    walk(schema, 0, false);
  }
  // Sorted so that the comparison does not depend on table iteration order.
  std::sort(no_break.begin(), no_break.end());
  // Exactly these 12 entries set no_break_first_argument, which agrees with the nb column of the
  // Shape table.
  EXPECT_EQ(no_break, (Words{"add_custom_target", "cmake_dependent_option", "cmake_language", "cmake_path", "file",
                             "foreach", "list", "option", "set", "set_property", "set_target_properties", "string"}));
  // Agrees with the 25 Shape rows whose positional is not none.
  EXPECT_EQ(positional_entries, 25u);
  // Only modes and sections count here; the top-level entries are counted separately above.
  EXPECT_EQ(positional_nested, 71u);
  EXPECT_EQ(path_types, 32u);
  EXPECT_EQ(command_argv_types, 5u);
  EXPECT_EQ(pairs_types, 4u);
  EXPECT_EQ(other_types, 0u);
  // Any renamed, added or removed keyword anywhere in the layer moves this count.
  EXPECT_EQ(words.size(), 385u);
}

// Fetches a nested mode. If it is absent, the function records a non-fatal failure and returns a
// static empty schema, so the test keeps running and later checks fail against the empty schema
// instead of dereferencing null. The schema is static so the returned reference stays valid after
// return.
const FunctionSchema& mode(const FunctionSchema& schema, const char* key) {
  static const FunctionSchema missing;
  const FunctionSchema* found = schema.modes.find(key);
  if (!found) ADD_FAILURE() << "no mode " << key;
  return found ? *found : missing;
}

// Same as mode, but looks in subparsers.
const FunctionSchema& section(const FunctionSchema& schema, const char* key) {
  static const FunctionSchema missing;
  const FunctionSchema* found = schema.subparsers.find(key);
  if (!found) ADD_FAILURE() << "no section " << key;
  return found ? *found : missing;
}

// Every place of a schema where `word` stands, in field order; a word may stand
// in several of them at once.
std::string roles(const FunctionSchema& schema, const std::string& word) {
  std::string out;
  // Appends a role name when present, separated by single spaces. Together with the fixed call
  // order below, this yields strings such as "simple multi".
  const auto add = [&](bool present, const char* role) {
    if (!present) return;
    if (!out.empty()) out += " ";
    out += role;
  };
  // Linear search, because the word lists are plain vectors.
  const auto in = [&](const Words& list) { return std::find(list.begin(), list.end(), word) != list.end(); };
  add(in(schema.simple_keywords), "simple");
  add(in(schema.options), "option");
  add(in(schema.one_value_keywords), "one");
  add(in(schema.multi_value_keywords), "multi");
  // Only compound keyword names are matched, not their header words. That is why foreach reports
  // ITEMS as "none".
  add(std::any_of(schema.compound_list_keywords.begin(), schema.compound_list_keywords.end(),
                  [&](const CompoundListKeyword& c) { return c.name == word; }),
      "compound");
  add(schema.modes.contains(word), "mode");
  add(schema.subparsers.contains(word), "section");
  // "none" means the word appears in none of the places checked. list_keyword_types and
  // path_keywords are not consulted.
  return out.empty() ? "none" : out;
}

// Pins the roles of selected words at top level and in nested modes and sections, including words
// that must be absent and words that hold two roles at once.
TEST(BuiltinSchemas, KeywordRoles) {
  const SchemaMap table = hand_written_schemas();
  // Returns a reference into table. The Case pointers below stay valid because table lives for the
  // whole test.
  const auto e = [&](const char* name) -> const FunctionSchema& { return table.at(name); };
  struct Case {
    const char* where;
    const FunctionSchema* schema;
    const char* word;
    const char* expected;
  };
  // Some cases pin absences, such as the condition operators AND, OR and NOT under if, while and
  // elseif, which must not be keywords at all.
  const std::vector<Case> cases = {
      {"if", &e("if"), "AND", "none"},
      {"while", &e("while"), "OR", "none"},
      {"elseif", &e("elseif"), "NOT", "none"},
      {"foreach", &e("foreach"), "IN", "compound"},
      {"foreach", &e("foreach"), "ITEMS", "none"},
      {"set", &e("set"), "CACHE", "section"},
      {"set_property", &e("set_property"), "GLOBAL", "one"},
      {"get_property", &e("get_property"), "TARGET", "one"},
      {"define_property", &e("define_property"), "VARIABLE", "option"},
      {"set_property", &e("set_property"), "INSTALL", "one"},
      {"define_property", &e("define_property"), "CACHE", "none"},
      {"get_property", &e("get_property"), "BRIEF_DOCS", "option"},
      {"define_property", &e("define_property"), "FULL_DOCS", "one"},
      // Duplicated words stay in both lists.
      {"target_sources", &e("target_sources"), "PUBLIC", "simple multi"},
      {"target_include_directories", &e("target_include_directories"), "INTERFACE", "simple multi"},
      {"target_link_libraries", &e("target_link_libraries"), "PRIVATE", "multi"},
      {"string", &e("string"), "LENGTH", "one mode"},
      {"string REGEX", &mode(e("string"), "REGEX"), "REPLACE", "section"},
      {"list", &e("list"), "APPEND", "mode"},
      {"list TRANSFORM", &mode(e("list"), "TRANSFORM"), "APPEND", "section"},
      {"list TRANSFORM", &mode(e("list"), "TRANSFORM"), "REGEX", "one"},
      {"list TRANSFORM", &mode(e("list"), "TRANSFORM"), "REPLACE", "section"},
      {"cmake_path", &e("cmake_path"), "OUTPUT_VARIABLE", "one"},
      {"cmake_path APPEND", &mode(e("cmake_path"), "APPEND"), "OUTPUT_VARIABLE", "option"},
      {"cmake_path APPEND_STRING", &mode(e("cmake_path"), "APPEND_STRING"), "OUTPUT_VARIABLE", "option"},
      {"cmake_path GET", &mode(e("cmake_path"), "GET"), "OUTPUT_VARIABLE", "one"},
      {"cmake_path RELATIVE_PATH", &mode(e("cmake_path"), "RELATIVE_PATH"), "OUTPUT_VARIABLE", "one"},
      {"file", &e("file"), "@ONLY", "option"},
      {"file", &e("file"), "ONLY", "none"},
      {"file CONFIGURE", &mode(e("file"), "CONFIGURE"), "@ONLY", "option"},
      {"file", &e("file"), "READ", "option"},
      {"file", &e("file"), "GLOB", "mode"},
      {"file", &e("file"), "OUTPUT", "one"},
      {"install", &e("install"), "NAMELINK_SKIP", "option"},
      {"install", &e("install"), "NAMELINK_COMPONENT", "none"},
      {"install", &e("install"), "LIBRARY", "section"},
      {"install FILE_SET", &section(e("install"), "FILE_SET"), "TYPE", "none"},
      {"target_sources FILE_SET", &section(e("target_sources"), "FILE_SET"), "TYPE", "one"},
      {"externalproject_add", &e("externalproject_add"), "BUILD_COMMAND", "one"},
      {"fetchcontent_declare", &e("fetchcontent_declare"), "GIT_SUBMODULES", "multi"},
      {"fetchcontent_declare", &e("fetchcontent_declare"), "GIT_SUBMODULES_RECURSE", "one"},
      {"find_library", &e("find_library"), "NAMES_PER_DIR", "option"},
      {"find_path", &e("find_path"), "NAMES_PER_DIR", "none"},
  };
  // The trace names both the schema path and the word, so failures in the same schema can be told
  // apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + " " + c.word);
    EXPECT_EQ(roles(*c.schema, c.word), c.expected);
  }
  // Pins list order as well as membership: NAMES_PER_DIR must be the first option of find_library
  // and find_program, while find_path lacks it entirely (see the case above).
  EXPECT_EQ(table.at("find_library").options.front(), "NAMES_PER_DIR");
  EXPECT_EQ(table.at("find_program").options.front(), "NAMES_PER_DIR");
}

// Checks what list_type returns for a keyword, covering both entries in list_keyword_types and
// keywords that fall back to another type.
TEST(BuiltinSchemas, ListTypes) {
  const SchemaMap table = hand_written_schemas();
  const auto e = [&](const char* name) -> const FunctionSchema& { return table.at(name); };
  struct Case {
    const char* where;
    const FunctionSchema* schema;
    const char* keyword;
    ListType expected;
  };
  // Shorthand values compared through describe, so mismatches print readable text.
  const ListType path = ListType::path(), packed = ListType::packed(), argv = ListType::command_argv();
  const std::vector<Case> cases = {
      {"target_include_directories", &e("target_include_directories"), "PUBLIC", path},
      {"target_link_directories", &e("target_link_directories"), "PRIVATE", path},
      {"target_precompile_headers", &e("target_precompile_headers"), "INTERFACE", path},
      {"target_sources", &e("target_sources"), "PUBLIC", path},
      {"target_compile_options", &e("target_compile_options"), "PUBLIC", packed},
      {"target_compile_definitions", &e("target_compile_definitions"), "PRIVATE", packed},
      {"target_compile_features", &e("target_compile_features"), "INTERFACE", packed},
      {"target_link_options", &e("target_link_options"), "PUBLIC", packed},
      {"target_link_libraries", &e("target_link_libraries"), "PUBLIC", packed},
      {"target_sources FILE_SET", &section(e("target_sources"), "FILE_SET"), "BASE_DIRS", path},
      {"target_sources FILE_SET", &section(e("target_sources"), "FILE_SET"), "FILES", path},
      {"add_custom_target", &e("add_custom_target"), "DEPENDS", path},
      {"add_custom_target", &e("add_custom_target"), "SOURCES", path},
      {"add_custom_target", &e("add_custom_target"), "COMMAND", argv},
      {"add_custom_command", &e("add_custom_command"), "DEPENDS", packed},
      {"add_custom_command", &e("add_custom_command"), "OUTPUT", path},
      {"add_custom_command", &e("add_custom_command"), "COMMAND", argv},
      {"add_test", &e("add_test"), "COMMAND", argv},
      {"add_test", &e("add_test"), "CONFIGURATIONS", packed},
      {"execute_process", &e("execute_process"), "COMMAND", argv},
      {"cmake_instrumentation", &e("cmake_instrumentation"), "CALLBACK", argv},
      {"set_target_properties", &e("set_target_properties"), "PROPERTIES", ListType::n_per_line(2)},
      {"set_source_files_properties", &e("set_source_files_properties"), "PROPERTIES", ListType::n_per_line(2)},
      {"set_directory_properties", &e("set_directory_properties"), "PROPERTIES", ListType::n_per_line(2)},
      {"set_tests_properties", &e("set_tests_properties"), "PROPERTIES", ListType::n_per_line(2)},
      {"install", &e("install"), "FILES", path},
      {"install", &e("install"), "DIRECTORY", path},
      {"install", &e("install"), "TARGETS", packed},
      {"install FILE_SET", &section(e("install"), "FILE_SET"), "BASE_DIRS", path},
      {"export", &e("export"), "FILE", path},
      {"find_package_handle_standard_args", &e("find_package_handle_standard_args"), "REQUIRED_VARS", path},
      {"file", &e("file"), "DESTINATION", path},
      {"file CONFIGURE", &mode(e("file"), "CONFIGURE"), "INPUT", path},
      {"file CONFIGURE", &mode(e("file"), "CONFIGURE"), "DESTINATION", packed},
      {"cmake_language DEFER", &mode(e("cmake_language"), "DEFER"), "DIRECTORY", path},
      {"vcpkg_from_github", &e("vcpkg_from_github"), "PATCHES", packed},
      {"externalproject_add", &e("externalproject_add"), "CMAKE_ARGS", packed},
      // A condition list is the default list type, which list_type never returns.
      {"if", &e("if"), "AND", packed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + " " + c.keyword);
    // describe is applied to both sides, so ListType values are compared by kind and count only.
    EXPECT_EQ(describe(c.schema->list_type(c.keyword)), describe(c.expected));
  }
}

// install_target_kind_schema(true) must add exactly NAMELINK_ONLY and NAMELINK_SKIP to the options
// and NAMELINK_COMPONENT to the one-value keywords; everything else is the same as with false.
TEST(BuiltinSchemas, InstallTargetKindSchema) {
  FunctionSchema plain;
  plain.options = {"OPTIONAL", "EXCLUDE_FROM_ALL"};
  plain.one_value_keywords = {"DESTINATION", "COMPONENT", "RENAME"};
  plain.multi_value_keywords = {"PERMISSIONS", "CONFIGURATIONS"};
  // Copies plain so the multi-value keywords stay shared, then overrides only the two lists that
  // differ.
  FunctionSchema library = plain;
  library.options = {"OPTIONAL", "EXCLUDE_FROM_ALL", "NAMELINK_ONLY", "NAMELINK_SKIP"};
  library.one_value_keywords = {"DESTINATION", "COMPONENT", "RENAME", "NAMELINK_COMPONENT"};
  expect_same_schema(install_target_kind_schema(false), plain, "namelink false");
  expect_same_schema(install_target_kind_schema(true), library, "namelink true");
}

// The complete expected install schema. Word lists must match in order, while the section map may
// be filled in any order. The sections here total 13, matching the Shape table.
FunctionSchema expected_install() {
  FunctionSchema install;
  install.options = {"OPTIONAL", "NAMELINK_ONLY", "NAMELINK_SKIP", "EXCLUDE_FROM_ALL"};
  install.one_value_keywords = {"DESTINATION", "RENAME", "COMPONENT", "TYPE"};
  install.multi_value_keywords = {"TARGETS",        "FILES",       "PROGRAMS",         "DIRECTORY",
                                  "CONFIGURATIONS", "PERMISSIONS", "FILE_PERMISSIONS", "DIRECTORY_PERMISSIONS"};
  // Only FILES, PROGRAMS and DIRECTORY get explicit path types. TARGETS has no entry, which the
  // ListTypes test sees as packed.
  install.list_keyword_types.insert_or_assign("FILES", ListType::path());
  install.list_keyword_types.insert_or_assign("PROGRAMS", ListType::path());
  install.list_keyword_types.insert_or_assign("DIRECTORY", ListType::path());

  // PATTERN and REGEX share one identical section with exactly one positional argument.
  FunctionSchema pattern = with_positional(1, 1);
  pattern.options = {"EXCLUDE"};
  pattern.multi_value_keywords = {"PERMISSIONS"};
  install.subparsers.insert_or_assign("PATTERN", pattern);
  install.subparsers.insert_or_assign("REGEX", pattern);

  // One positional argument for the set name, with two path-typed lists.
  FunctionSchema file_set = with_positional(1, 1);
  file_set.one_value_keywords = {"COMPONENT", "DESTINATION"};
  file_set.multi_value_keywords = {"BASE_DIRS", "FILES"};
  file_set.list_keyword_types.insert_or_assign("BASE_DIRS", ListType::path());
  file_set.list_keyword_types.insert_or_assign("FILES", ListType::path());
  install.subparsers.insert_or_assign("FILE_SET", file_set);

  // The eight artifact kinds without namelink keywords. These match
  // install_target_kind_schema(false).
  FunctionSchema kind;
  kind.options = {"OPTIONAL", "EXCLUDE_FROM_ALL"};
  kind.one_value_keywords = {"DESTINATION", "COMPONENT", "RENAME"};
  kind.multi_value_keywords = {"PERMISSIONS", "CONFIGURATIONS"};
  for (const char* key :
       {"RUNTIME", "ARCHIVE", "FRAMEWORK", "BUNDLE", "OBJECTS", "PUBLIC_HEADER", "PRIVATE_HEADER", "RESOURCE"})
    install.subparsers.insert_or_assign(key, kind);
  // LIBRARY alone gets the namelink keywords, matching install_target_kind_schema(true).
  FunctionSchema library = kind;
  library.options = {"OPTIONAL", "EXCLUDE_FROM_ALL", "NAMELINK_ONLY", "NAMELINK_SKIP"};
  library.one_value_keywords = {"DESTINATION", "COMPONENT", "RENAME", "NAMELINK_COMPONENT"};
  install.subparsers.insert_or_assign("LIBRARY", library);

  // Takes one positional argument and has its own keyword set, distinct from the kind sections.
  FunctionSchema export_section = with_positional(1, 1);
  export_section.options = {"EXCLUDE_FROM_ALL", "EXPORT_LINK_INTERFACE_LIBRARIES"};
  export_section.one_value_keywords = {"NAMESPACE", "FILE", "DESTINATION", "COMPONENT", "CXX_MODULES_DIRECTORY"};
  export_section.multi_value_keywords = {"PERMISSIONS", "CONFIGURATIONS"};
  install.subparsers.insert_or_assign("EXPORT", export_section);
  return install;
}

// set has no keywords of its own. Its CACHE section takes exactly two positional arguments.
FunctionSchema expected_set() {
  FunctionSchema set = with_positional(1, 1);
  set.no_break_first_argument = true;
  set.subparsers.insert_or_assign("CACHE", with_positional(2, 2));
  return set;
}

// foreach declares a single compound keyword IN whose header groups are ITEMS, LISTS and
// ZIP_LISTS, each listed one item per line.
FunctionSchema expected_foreach() {
  FunctionSchema foreach;
  foreach
    .no_break_first_argument = true;
  foreach
    .compound_list_keywords.push_back({"IN", {{"ITEMS"}, {"LISTS"}, {"ZIP_LISTS"}}, ListType::n_per_line(1)});
  return foreach;
}

// Shape totals: 16 options, 1 one-value keyword and 3 modes. APPEND and PREPEND are both modes
// here and sections inside TRANSFORM.
FunctionSchema expected_list() {
  FunctionSchema list;
  list.no_break_first_argument = true;
  list.options = {"LENGTH", "GET",      "JOIN",      "SUBLIST",     "FIND",      "FILTER",
                  "INSERT", "POP_BACK", "POP_FRONT", "REMOVE_ITEM", "REMOVE_AT", "REMOVE_DUPLICATES",
                  "SORT",   "REVERSE",  "COMPARE",   "CASE"};
  list.one_value_keywords = {"OUTPUT_VARIABLE"};
  list.modes.insert_or_assign("APPEND", with_positional(1, 1));
  list.modes.insert_or_assign("PREPEND", with_positional(1, 1));
  FunctionSchema transform = with_positional(1, 1);
  transform.options = {"TOLOWER", "TOUPPER", "STRIP", "GENEX_STRIP"};
  transform.one_value_keywords = {"OUTPUT_VARIABLE", "REGEX"};
  transform.multi_value_keywords = {"AT", "FOR"};
  transform.subparsers.insert_or_assign("APPEND", with_positional(1, 1));
  transform.subparsers.insert_or_assign("PREPEND", with_positional(1, 1));
  transform.subparsers.insert_or_assign("REPLACE", with_positional(2, 2));
  list.modes.insert_or_assign("TRANSFORM", transform);
  return list;
}

// Mode count worked out: 5 + 19 + 2 + 2 + REGEX gives 29, matching the Shape row. LENGTH is both a
// one-value keyword and a mode, which KeywordRoles reports as "one mode".
FunctionSchema expected_string() {
  FunctionSchema string;
  string.no_break_first_argument = true;
  string.options = {"ASCII", "RANDOM"};
  string.one_value_keywords = {"OUTPUT_VARIABLE", "LENGTH", "ALPHABET", "RANDOM_SEED"};
  for (const char* key : {"CONCAT", "APPEND", "PREPEND", "TIMESTAMP", "UUID"})
    string.modes.insert_or_assign(key, with_positional(1, 1));
  for (const char* key :
       {"JOIN", "TOLOWER", "TOUPPER", "LENGTH", "STRIP", "GENEX_STRIP", "HEX", "CONFIGURE", "MAKE_C_IDENTIFIER", "MD5",
        "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "SHA3_224", "SHA3_256", "SHA3_384", "SHA3_512"})
    string.modes.insert_or_assign(key, with_positional(2, 2));
  for (const char* key : {"FIND", "REPLACE"}) string.modes.insert_or_assign(key, with_positional(3, 3));
  for (const char* key : {"SUBSTRING", "COMPARE"}) string.modes.insert_or_assign(key, with_positional(4, 4));
  // REGEX itself has no positional spec; each of its three sections sets its own bounds.
  FunctionSchema regex;
  regex.subparsers.insert_or_assign("MATCH", with_positional(2, 2));
  regex.subparsers.insert_or_assign("MATCHALL", with_positional(2, 2));
  regex.subparsers.insert_or_assign("REPLACE", with_positional(3, 3));
  string.modes.insert_or_assign("REGEX", regex);
  return string;
}

// Totals match the Shape row: 14 options, 10 one-value keywords, 2 multi-value keywords, 3 list
// types and 3 modes.
FunctionSchema expected_file() {
  FunctionSchema file;
  file.no_break_first_argument = true;
  file.options = {"GENERATE", "MAKE_DIRECTORY", "COPYONLY", "ESCAPE_QUOTES", "@ONLY", "REMOVE", "REMOVE_RECURSE",
                  "COPY",     "INSTALL",        "DOWNLOAD", "UPLOAD",        "READ",  "WRITE",  "APPEND"};
  file.one_value_keywords = {"OUTPUT", "INPUT",           "CONTENT", "DESTINATION", "RENAME",
                             "TYPE",   "RESULT_VARIABLE", "STATUS",  "LOG",         "TIMEOUT"};
  file.multi_value_keywords = {"PERMISSIONS", "FILES_MATCHING"};
  file.list_keyword_types.insert_or_assign("OUTPUT", ListType::path());
  file.list_keyword_types.insert_or_assign("INPUT", ListType::path());
  file.list_keyword_types.insert_or_assign("DESTINATION", ListType::path());
  FunctionSchema configure;
  configure.options = {"COPYONLY", "ESCAPE_QUOTES", "@ONLY"};
  configure.one_value_keywords = {"OUTPUT", "INPUT", "CONTENT", "NEWLINE_STYLE"};
  configure.list_keyword_types.insert_or_assign("OUTPUT", ListType::path());
  configure.list_keyword_types.insert_or_assign("INPUT", ListType::path());
  file.modes.insert_or_assign("CONFIGURE", configure);
  FunctionSchema glob = with_positional(1, 1);
  glob.options = {"CONFIGURE_DEPENDS"};
  glob.one_value_keywords = {"LIST_DIRECTORIES", "RELATIVE"};
  file.modes.insert_or_assign("GLOB", glob);
  // Copies glob, so it keeps the one positional argument and both one-value keywords, and adds
  // only FOLLOW_SYMLINKS.
  FunctionSchema glob_recurse = glob;
  glob_recurse.options = {"CONFIGURE_DEPENDS", "FOLLOW_SYMLINKS"};
  file.modes.insert_or_assign("GLOB_RECURSE", glob_recurse);
  return file;
}

// Everything is left at its default except the default list type. This means if and while carry no
// keywords at all.
FunctionSchema with_condition_lists() {
  FunctionSchema schema;
  schema.default_list_type = ListType::condition();
  return schema;
}

TEST(BuiltinSchemas, FullySpecifiedEntries) {
  // Reads the merged builtin table, not the hand-written layer alone, so these are the entries
  // users actually get.
  const SchemaMap table = builtin_schemas();
  const std::vector<std::pair<const char*, FunctionSchema>> cases = {
      {"install", expected_install()}, {"set", expected_set()},           {"foreach", expected_foreach()},
      {"list", expected_list()},       {"string", expected_string()},     {"file", expected_file()},
      {"if", with_condition_lists()},  {"while", with_condition_lists()},
  };
  for (const auto& [name, expected] : cases) {
    ASSERT_TRUE(table.contains(name)) << name;
    // Fails softly per field, so one wrong field does not hide mismatches in others.
    expect_same_schema(table.at(name), expected, name);
  }
}

}  // namespace
}  // namespace drux
