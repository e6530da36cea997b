/*
 * Checks how FunctionSchema decides which words are keywords and which list type a word gets, and
 * how SchemaRegistry finds and merges entries. Schemas are built field by field and queried
 * through is_any_keyword and list_type. Registries are filled by registry_of, which stores names
 * exactly as given. get lower-cases only its query, so an entry stored with capitals can never be
 * found.
 */
#include <gtest/gtest.h>

#include "schema/schema.hpp"

namespace drux {
namespace {

TEST(FunctionSchema, DefaultHasNoKeywords) {
  FunctionSchema schema;
  // The empty word gets the same answers as real words: it is not a keyword, and its list type is
  // packed.
  for (const char* word : {"", "DESTINATION", "x"}) {
    EXPECT_FALSE(schema.is_any_keyword(word)) << word;
    EXPECT_EQ(schema.list_type(word), ListType::packed()) << word;
  }
}

TEST(FunctionSchema, IsAnyKeywordSources) {
  FunctionSchema schema;
  schema.options = {"DESTINATION"};
  schema.one_value_keywords = {"ONE"};
  schema.multi_value_keywords = {"MULTI"};
  schema.compound_list_keywords.push_back({"COMPOUND", {{"A", "B"}}, ListType::packed()});
  schema.modes.insert_or_assign("MODE", FunctionSchema{});
  schema.subparsers.insert_or_assign("SECTION", FunctionSchema{});
  schema.simple_keywords = {"SIMPLE"};
  schema.path_keywords = {"PATHS"};
  schema.list_keyword_types.insert_or_assign("TYPED", ListType::condition());
  // Only these six sources make a word a keyword, and matching is case-sensitive. Simple keywords,
  // path keywords, typed lists and compound header words do not count.
  for (const char* word : {"DESTINATION", "ONE", "MULTI", "COMPOUND", "MODE", "SECTION"})
    EXPECT_TRUE(schema.is_any_keyword(word)) << word;
  for (const char* word : {"destination", "SIMPLE", "PATHS", "TYPED", "A"})
    EXPECT_FALSE(schema.is_any_keyword(word)) << word;
}

TEST(FunctionSchema, ListTypePrecedence) {
  FunctionSchema schema;
  schema.list_keyword_types.insert_or_assign("FILES", ListType::n_per_line(2));
  schema.path_keywords = {"FILES", "DIRS"};
  schema.default_list_type = ListType::condition();
  // list_keyword_types wins over path_keywords for FILES, and DIRS falls back to path. Any other
  // word comes back packed, even with default_list_type set to condition.
  EXPECT_EQ(schema.list_type("FILES"), ListType::n_per_line(2));
  EXPECT_EQ(schema.list_type("DIRS"), ListType::path());
  EXPECT_EQ(schema.list_type("files"), ListType::packed());
  EXPECT_EQ(schema.list_type("OTHER"), ListType::packed());
}

// Names go into the map unchanged, and a later entry with the same name replaces an earlier one.
SchemaRegistry registry_of(std::initializer_list<std::pair<const char*, FunctionSchema>> entries) {
  SchemaRegistry registry;
  for (const auto& [name, schema] : entries) registry.schemas.insert_or_assign(name, schema);
  return registry;
}

FunctionSchema with_option(const char* option) {
  FunctionSchema schema;
  schema.options = {option};
  return schema;
}

TEST(SchemaRegistry, LookupLowerCasesTheQueryOnly) {
  SchemaRegistry registry = registry_of({{"add_library", with_option("a")}, {"Add_Exe", with_option("b")}});
  for (const char* query : {"add_library", "ADD_LIBRARY", "Add_Library"})
    EXPECT_NE(registry.get(query), nullptr) << query;
  // get turns Add_Exe into add_exe, which was never stored, so even the exact spelling misses.
  for (const char* query : {"Add_Exe", "add_exe", "ADD_EXE"}) EXPECT_EQ(registry.get(query), nullptr) << query;
}

TEST(SchemaRegistry, LongAndNonAsciiNames) {
  std::string name64(64, 'a'), name65(65, 'b');
  SchemaRegistry registry =
      registry_of({{name64.c_str(), {}}, {name65.c_str(), {}}, {"\xC3\xA9t\xC3\xA9", {}}, {"", {}}});
  std::string upper64(64, 'A'), upper65(65, 'B');
  EXPECT_NE(registry.get(upper64), nullptr);
  EXPECT_NE(registry.get(upper65), nullptr);
  EXPECT_NE(registry.get("\xC3\x89T\xC3\x89"), nullptr);  // ÉTÉ
  EXPECT_NE(registry.get(""), nullptr);
  // An empty registry misses the empty name, so the hit above comes from the stored entry.
  EXPECT_EQ(SchemaRegistry{}.get(""), nullptr);
}

TEST(SchemaRegistry, MergeReplacesWholeEntries) {
  FunctionSchema two_options;
  two_options.options = {"A", "B"};
  FunctionSchema one_value;
  one_value.one_value_keywords = {"V"};
  SchemaRegistry merged = SchemaRegistry::merge(registry_of({{"foo", two_options}, {"keep", {}}, {"add_library", {}}}),
                                                registry_of({{"foo", one_value}, {"new", {}}, {"ADD_LIBRARY", {}}}));
  ASSERT_NE(merged.get("foo"), nullptr);
  EXPECT_EQ(*merged.get("foo"), one_value);
  // Five keys: foo, keep and add_library from the first registry, plus new and ADD_LIBRARY from
  // the second. ADD_LIBRARY stays apart from add_library because merge keeps names as stored.
  EXPECT_EQ(merged.schemas.size(), 5u);
  EXPECT_NE(merged.get("keep"), nullptr);
  EXPECT_NE(merged.get("new"), nullptr);
  // The lowered query lands on the add_library key and returns the address of the entry held in
  // the merged map.
  EXPECT_EQ(merged.get("Add_Library"), &merged.schemas.at("add_library"));
}

}  // namespace
}  // namespace drux
