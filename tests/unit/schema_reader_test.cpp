/*
 * Checks how function schemas and registries are read from TOML. Each case parses a document with
 * toml++, hands the node under a fixed key to deserialize_function_schema or
 * deserialize_schema_registry, and compares the result with a schema built by the small helpers
 * below. The cases cover the accepted spellings and short forms, recursion through modes and
 * subparsers, the exact failure reason recorded in a TomlReadReport, registries as a whole, and
 * the nesting bound, using nested_tables and nested_modes from repeated.hpp. A read either returns
 * a complete schema or no value; no case expects a partial result.
 */
#include "schema/schema_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "repeated.hpp"

namespace drux {
namespace {

using drux::testing::nested_modes;
using drux::testing::nested_tables;

/// Reads the schema written under the key `s` of `document`.
std::optional<FunctionSchema> read_schema(std::string_view document) {
  // The table is dereferenced from get("s") without a check, so each document passed here must
  // define the key s. Other top-level keys are parsed but never read.
  toml::table table = toml::parse(document);
  return deserialize_function_schema(*table.get("s"));
}

// Builds the expected result of a keyword read. insert_or_assign means a later pair with the same
// name replaces an earlier one. This matches the reader, where the last entry for a duplicated
// keyword sets its type while both names stay in multi_value_keywords.
FunctionSchema with_keywords(std::vector<std::string> multi,
                             std::initializer_list<std::pair<const char*, ListType>> types = {}) {
  FunctionSchema schema;
  schema.multi_value_keywords = std::move(multi);
  for (const auto& [name, type] : types) schema.list_keyword_types.insert_or_assign(name, type);
  return schema;
}

// Expected schema with only default_list_type set. All other fields keep their defaults.
FunctionSchema with_default_type(ListType type) {
  FunctionSchema schema;
  schema.default_list_type = type;
  return schema;
}

// The cases show that a missing bound reads as 0. For example, { min = 1 } becomes (1, 0), and an
// empty table or array becomes (0, 0).
FunctionSchema with_positional(std::uint64_t min, std::uint64_t max) {
  FunctionSchema schema;
  schema.positional = PositionalSpec{min, max};
  return schema;
}

// Expected schema holding exactly one compound keyword. Every other field keeps its default.
FunctionSchema with_compound(CompoundListKeyword keyword) {
  FunctionSchema schema;
  schema.compound_list_keywords.push_back(std::move(keyword));
  return schema;
}

// line holds __LINE__ at the case, so a failing comparison can be traced back to its row in the
// table.
struct ReadCase {
  int line;
  const char* document;
  FunctionSchema expected;
};

TEST(SchemaReader, ReadsAcceptedForms) {
  // The array form lists fields by position, with positional first and no_break_first_argument
  // second. So [{}, true] sets positional to (0, 0) and the flag to true, whereas s = [] leaves
  // positional unset.
  FunctionSchema array_form = with_positional(0, 0);
  array_form.no_break_first_argument = true;
  FunctionSchema glob_mode;
  // The mode schema is built by a lambda that is called at once, so glob_mode can be filled in one
  // expression.
  glob_mode.modes.insert_or_assign("GLOB", [] {
    FunctionSchema mode;
    mode.options = {"LIST_DIRECTORIES"};
    return mode;
  }());
  // Lists are kept exactly as written. Duplicates such as "Q", "Q" and empty names stay, and
  // letter case is not changed.
  FunctionSchema all_lists;
  all_lists.simple_keywords = {"PUBLIC", ""};
  all_lists.options = {"Q", "Q"};
  all_lists.one_value_keywords = {"dest"};
  all_lists.path_keywords = {"FILES"};

  // Traced rules: keywords and list_keywords are other names for multi_value_keywords, and
  // list_types is another name for list_keyword_types. An n given beside a keyword overrides the n
  // inside its list_type table, so 2 becomes 3. one_per_line with n = 4 reads as n_per_line(4),
  // while path ignores n. A bare n_per_line or one_per_line defaults to n = 1. Extra keys in a
  // list type or positional table are ignored.
  const ReadCase cases[] = {
      {__LINE__, "s = {}", FunctionSchema{}},
      {__LINE__, "s = []", FunctionSchema{}},
      {__LINE__, "s = [{}, true]", array_form},
      {__LINE__, "s = [[2, 3]]", with_positional(2, 3)},
      {__LINE__,
       "s = { simple_keywords = ['PUBLIC', ''], options = ['Q', 'Q'], one_value_keywords = ['dest'], "
       "path_keywords = ['FILES'] }",
       all_lists},
      {__LINE__, "s = { keywords = ['SOURCES'] }", with_keywords({"SOURCES"})},
      {__LINE__, "s = { list_keywords = ['SOURCES'] }", with_keywords({"SOURCES"})},
      {__LINE__, "s = { multi_value_keywords = ['A', { name = 'B', list_type = 'path' }] }",
       with_keywords({"A", "B"}, {{"B", ListType::path()}})},
      {__LINE__, "s = { list_types = { X = 'condition' } }", with_keywords({}, {{"X", ListType::condition()}})},
      // A list type given with the keyword wins over list_keyword_types, whatever the key order.
      {__LINE__, "[s]\nlist_keyword_types = { B = 'condition' }\nkeywords = [{ name = 'B', list_type = 'path' }]",
       with_keywords({"B"}, {{"B", ListType::path()}})},
      {__LINE__, "[s]\nkeywords = [{ name = 'B', list_type = 'path' }]\nlist_keyword_types = { B = 'condition' }",
       with_keywords({"B"}, {{"B", ListType::path()}})},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = 'path' }, { name = 'B', list_type = 'condition' }] }",
       with_keywords({"B", "B"}, {{"B", ListType::condition()}})},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = 'n_per_line', n = 3 }] }",
       with_keywords({"B"}, {{"B", ListType::n_per_line(3)}})},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = { type = 'n_per_line', n = 2 }, n = 3 }] }",
       with_keywords({"B"}, {{"B", ListType::n_per_line(3)}})},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = { type = 'n_per_line', n = 2 } }] }",
       with_keywords({"B"}, {{"B", ListType::n_per_line(2)}})},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = 'one_per_line', n = 4 }] }",
       with_keywords({"B"}, {{"B", ListType::n_per_line(4)}})},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = 'path', n = 3 }] }",
       with_keywords({"B"}, {{"B", ListType::path()}})},
      {__LINE__, "s = { default_list_type = 'one_per_line' }", with_default_type(ListType::n_per_line(1))},
      {__LINE__, "s = { default_list_type = 'n_per_line' }", with_default_type(ListType::n_per_line(1))},
      {__LINE__, "s = { default_list_type = 'command_argv' }", with_default_type(ListType::command_argv())},
      {__LINE__, "s = { default_list_type = { type = 'one_per_line', n = 5 } }",
       with_default_type(ListType::n_per_line(5))},
      {__LINE__, "s = { default_list_type = { type = 'path', n = 9 } }", with_default_type(ListType::path())},
      {__LINE__, "s = { default_list_type = { type = 'n_per_line', n = 0 } }",
       with_default_type(ListType::n_per_line(0))},
      {__LINE__, "s = { default_list_type = { type = 'n_per_line', n = 255, other = 1 } }",
       with_default_type(ListType::n_per_line(255))},
      {__LINE__, "s = { positional = { min = 1 } }", with_positional(1, 0)},
      {__LINE__, "s = { positional = {} }", with_positional(0, 0)},
      {__LINE__, "s = { positional = [] }", with_positional(0, 0)},
      {__LINE__, "s = { positional = [2, 3] }", with_positional(2, 3)},
      {__LINE__, "s = { positional = { max = 9223372036854775807, other = 'x' } }",
       with_positional(0, 9223372036854775807ULL)},
      {__LINE__, "s = { compound_list_keywords = [{ name = 'FILES' }] }",
       with_compound({"FILES", {}, ListType::packed()})},
      {__LINE__, "s = { compound_list_keywords = [['FILES', [['A', 'B']], 'path']] }",
       with_compound({"FILES", {{"A", "B"}}, ListType::path()})},
      {__LINE__, "s = { compound_list_keywords = [['IN', [['ITEMS'], []]]] }",
       with_compound({"IN", {{"ITEMS"}, {}}, ListType::packed()})},
      // Unknown keys are skipped whatever their values.
      {__LINE__, "s = { Options = 5, multi-value-keywords = { x = [1, 2.5] }, list_type = 'bogus' }", FunctionSchema{}},
      {__LINE__, "[s.modes.GLOB]\noptions = ['LIST_DIRECTORIES']", glob_mode},
      // A date-time stands for a table with one unknown key.
      {__LINE__, "s = 1979-05-27T07:32:00Z", FunctionSchema{}},
      {__LINE__, "s = 07:32:00", FunctionSchema{}},
      {__LINE__, "s = { positional = 1979-05-27 }", with_positional(0, 0)},
  };
  // An ASSERT failure returns from the whole test, so a case that yields no value also hides every
  // later case in the table.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.document);
    std::optional<FunctionSchema> schema = read_schema(c.document);
    ASSERT_TRUE(schema.has_value());
    EXPECT_EQ(*schema, c.expected);
  }
}

// Subparsers and modes are read by the same reader, so fields set several levels down must survive
// intact, including flags, positional specs, keyword list types and deeper modes.
TEST(SchemaReader, NestedSchemasKeepEveryField) {
  std::optional<FunctionSchema> schema = read_schema(R"(
[s]
no_break_first_argument = true
[s.subparsers.DESTINATION]
positional = [0, 1]
keywords = [{ name = "X", list_type = "command_argv" }]
[s.subparsers.DESTINATION.modes.Deep]
options = ["ALL"]
)");
  ASSERT_TRUE(schema.has_value());
  EXPECT_TRUE(schema->no_break_first_argument);
  // find returns a pointer, which is null when the name is missing. That is why each lookup is
  // asserted before it is dereferenced.
  const FunctionSchema* section = schema->subparsers.find("DESTINATION");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->positional, (PositionalSpec{0, 1}));
  // The list type here comes from a keyword entry in the nested section, not from a
  // list_keyword_types table.
  EXPECT_EQ(section->list_type("X"), ListType::command_argv());
  const FunctionSchema* deep = section->modes.find("Deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->options, std::vector<std::string>{"ALL"});
}

// Each document must fail, and report.failure must equal the reason byte for byte. The reason
// starts with the dotted key of the value at fault and uses [i] for array indices.
TEST(SchemaReader, RejectsWhatDoesNotFit) {
  // Each case with the reason that the read gives, naming the value by its dotted key.
  const std::string list_types =
      R"(must be "packed", "path", "command_argv", "n_per_line", "one_per_line" or "condition")";
  // Shared tails of reasons. list_types lists the accepted type names, which are compared exactly,
  // so 'Packed', 'one-per-line' and ' packed' all fail.
  const std::string keyword_entry = "must be a string, or a table with name and list_type";
  // Each tuple holds the source line, the document and the exact reason expected in
  // report.failure.
  const std::tuple<int, const char*, std::string> cases[] = {
      {__LINE__, "s = { keywords = [], multi_value_keywords = [] }",
       "s must set only one of multi_value_keywords, keywords and list_keywords, which name one field"},
      {__LINE__, "s = { list_keywords = [], multi_value_keywords = [] }",
       "s must set only one of multi_value_keywords, keywords and list_keywords, which name one field"},
      {__LINE__, "s = { keywords = [], list_keywords = [] }",
       "s must set only one of multi_value_keywords, keywords and list_keywords, which name one field"},
      {__LINE__, "s = { list_types = {}, list_keyword_types = {} }",
       "s must set only one of list_keyword_types and list_types, which name one field"},
      {__LINE__, "s = 'install'", "s must be a table, or an array of its fields in order"},
      {__LINE__, "s = 3", "s must be a table, or an array of its fields in order"},
      {__LINE__, "s = [{}, false, [], [], [], [], {}, 'packed', [], {}, [], {}, 1]",
       "s must have at most 12 elements: positional, no_break_first_argument, simple_keywords, options, "
       "one_value_keywords, multi_value_keywords, list_keyword_types, default_list_type, compound_list_keywords, "
       "modes, path_keywords, subparsers"},
      {__LINE__, "s = [{}, 'true']", "s[1] must be true or false"},
      {__LINE__, "s = { options = 'QUIET' }", "s.options must be an array of strings"},
      {__LINE__, "s = { no_break_first_argument = 'true' }", "s.no_break_first_argument must be true or false"},
      {__LINE__, "s = { no_break_first_argument = 1 }", "s.no_break_first_argument must be true or false"},
      {__LINE__, "s = { simple_keywords = ['A', 1] }", "s.simple_keywords[1] must be a string"},
      {__LINE__, "s = { path_keywords = [['A']] }", "s.path_keywords[0] must be a string"},
      {__LINE__, "s = { modes = 'GLOB' }", "s.modes must be a table of schemas"},
      {__LINE__, "s = { modes = { GLOB = 'x' } }", "s.modes.GLOB must be a table, or an array of its fields in order"},
      {__LINE__, "s = { subparsers = [] }", "s.subparsers must be a table of schemas"},
      {__LINE__, "s = { list_keyword_types = [] }", "s.list_keyword_types must be a table of list types by keyword"},
      // Keyword entries.
      {__LINE__, "s = { keywords = [{ name = 'B' }] }", "s.keywords[0] must set list_type"},
      {__LINE__, "s = { keywords = [{ list_type = 'path' }] }", "s.keywords[0] must set name"},
      {__LINE__, "s = { keywords = [['B', 'path']] }", "s.keywords[0] " + keyword_entry},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = 'path', n = 256 }] }",
       "s.keywords[0].n must be an integer from 0 to 255"},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = 'path', n = -1 }] }",
       "s.keywords[0].n must be an integer from 0 to 255"},
      {__LINE__, "s = { keywords = [{ name = 1, list_type = 'path' }] }", "s.keywords[0].name must be a string"},
      {__LINE__, "s = { keywords = [1] }", "s.keywords[0] " + keyword_entry},
      // List types.
      {__LINE__, "s = { default_list_type = 'Packed' }", "s.default_list_type " + list_types},
      {__LINE__, "s = { default_list_type = 'one-per-line' }", "s.default_list_type " + list_types},
      {__LINE__, "s = { default_list_type = ' packed' }", "s.default_list_type " + list_types},
      {__LINE__, "s = { default_list_type = { type = 'path', n = 300 } }",
       "s.default_list_type.n must be an integer from 0 to 255"},
      {__LINE__, "s = { default_list_type = { type = 'n_per_line', n = 2.0 } }",
       "s.default_list_type.n must be an integer from 0 to 255"},
      {__LINE__, "s = { default_list_type = { n = 2 } }", "s.default_list_type must set type"},
      {__LINE__, "s = { default_list_type = { type = 'wide' } }", "s.default_list_type.type " + list_types},
      {__LINE__, "s = { default_list_type = ['n_per_line', 2] }",
       "s.default_list_type must be a list type name, or a table with type and n"},
      {__LINE__, "s = { default_list_type = 1 }",
       "s.default_list_type must be a list type name, or a table with type and n"},
      {__LINE__, "s = { list_keyword_types = { A = 'wide' } }", "s.list_keyword_types.A " + list_types},
      // Positional specs.
      {__LINE__, "s = { positional = [1, 2, 3] }", "s.positional must have at most 2 elements: min, max"},
      {__LINE__, "s = { positional = { min = -1 } }", "s.positional.min must be an integer of 0 or more"},
      {__LINE__, "s = { positional = { max = 1.0 } }", "s.positional.max must be an integer of 0 or more"},
      {__LINE__, "s = { positional = 'x' }", "s.positional must be a table, or an array of its fields in order"},
      // Compound keyword entries.
      {__LINE__, "s = { compound_list_keywords = [[]] }", "s.compound_list_keywords[0] must set name"},
      {__LINE__, "s = { compound_list_keywords = [['IN', [], 'packed', 1]] }",
       "s.compound_list_keywords[0] must have at most 3 elements: name, headers, list_type"},
      {__LINE__, "s = { compound_list_keywords = [{ headers = [['A']] }] }",
       "s.compound_list_keywords[0] must set name"},
      {__LINE__, "s = { compound_list_keywords = [{ name = 'F', headers = ['A', 'B'] }] }",
       "s.compound_list_keywords[0].headers[0] must be an array of strings"},
      {__LINE__, "s = { compound_list_keywords = [{ name = 'F', list_type = 'bogus' }] }",
       "s.compound_list_keywords[0].list_type " + list_types},
      {__LINE__, "s = { compound_list_keywords = { name = 'F' } }",
       "s.compound_list_keywords must be an array of compound keyword entries"},
      // Failures deep inside fail the whole schema.
      {__LINE__, "[s.modes.GLOB]\ndefault_list_type = 'wide'", "s.modes.GLOB.default_list_type " + list_types},
      {__LINE__, "[s.subparsers.A.subparsers.B]\noptions = [1]",
       "s.subparsers.A.subparsers.B.options[0] must be a string"},
      // A date-time reads as a table with one unknown key, which these places refuse.
      {__LINE__, "s = { keywords = [1979-05-27] }", "s.keywords[0] " + keyword_entry},
      {__LINE__, "s = { default_list_type = 1979-05-27 }",
       "s.default_list_type must be a list type name, or a table with type and n"},
      {__LINE__, "s = { compound_list_keywords = [1979-05-27] }",
       "s.compound_list_keywords[0] must be a table, or an array of its fields in order"},
      {__LINE__, "s = { list_keyword_types = 1979-05-27 }",
       "s.list_keyword_types must be a table of list types by keyword"},
      {__LINE__, "s = { modes = 1979-05-27 }", "s.modes must be a table of schemas"},
      {__LINE__, "s = { subparsers = 07:32:00 }", "s.subparsers must be a table of schemas"},
      // Keys that are not bare are quoted in the dotted key.
      {__LINE__, "\"my.func\" = { modes = { \"a b\" = { options = 1 } } }",
       "\"my.func\".modes.\"a b\".options must be an array of strings"},
  };
  // Structured bindings unpack each tuple. SCOPED_TRACE adds the line and document to any failure
  // inside this iteration.
  for (const auto& [line, document, reason] : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << line << ": " << document);
    toml::table table = toml::parse(document);
    // The last case has no key s, since its schema sits under the quoted key "my.func". For that
    // case only the registry read below is checked.
    if (const toml::node* schema = table.get("s")) {
      EXPECT_FALSE(deserialize_function_schema(*schema).has_value());
    }
    // Read as the entries of a registry at the top of the document, which name the
    // schemas by their keys.
    TomlReadReport report;
    // The whole top-level table is read as a registry, so the reason is prefixed with the schema's
    // own key. TomlPlace(report) is where the reader records its failure text.
    EXPECT_FALSE(deserialize_schema_registry(table, TomlPlace(report)).has_value());
    EXPECT_EQ(report.failure, reason);
  }
}

// A registry must be a table whose entries all read as schemas. One bad entry, such as b = 'x' or
// a wrong type under r.bad, makes the whole read fail, even when another entry is fine.
TEST(SchemaReader, RegistryReader) {
  auto read = [](std::string_view document) {
    toml::table table = toml::parse(document);
    return deserialize_schema_registry(*table.get("r"));
  };
  // Scalars, arrays and date-times at r are all refused as registries.
  for (const char* document : {"r = 1", "r = 'x'", "r = []", "r = 1979-05-27T00:00:00", "r = { a = {}, b = 'x' }",
                               "[r.good]\n[r.bad]\ndefault_list_type = 'wide'"}) {
    SCOPED_TRACE(document);
    EXPECT_FALSE(read(document).has_value());
  }
  // An empty table is a valid registry with no schemas.
  std::optional<SchemaRegistry> empty = read("r = {}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->schemas.empty());

  // The date under dated reads as a table with one unknown key, which gives an empty schema. The
  // quoted key "my.cmd" is stored without its quotes. The unknown x = 1 is skipped, so all three
  // entries exist.
  std::optional<SchemaRegistry> registry =
      read("[r]\ndated = 1979-05-27\n[r.MyCommand]\noptions = ['A']\n[r.\"my.cmd\"]\nx = 1");
  ASSERT_TRUE(registry.has_value());
  ASSERT_EQ(registry->schemas.size(), 3u);
  EXPECT_EQ(registry->schemas.at("MyCommand").options, std::vector<std::string>{"A"});
  EXPECT_EQ(registry->schemas.at("my.cmd"), FunctionSchema{});
  EXPECT_EQ(registry->schemas.at("dated"), FunctionSchema{});
  // schemas.at finds the entry under its mixed-case key, while the test expects get to return
  // nullptr for the same name.
  EXPECT_EQ(registry->get("MyCommand"), nullptr);
}

// nested_tables(128, {"modes", "M"}) wraps modes.M around an empty table 128 times, giving 256
// tables in all. With a depth of 1 it is { modes = { M = {} } }, which reads as nested_modes(1), a
// schema whose mode M is empty.
TEST(SchemaReader, StopsAtTheNestingBound) {
  // Built in memory, so no document has been measured: the reader bounds itself.
  EXPECT_EQ(deserialize_function_schema(nested_tables(128, {"modes", "M"})), nested_modes(128));
  // One more level of modes is past the bound, so the read gives no value instead of recursing
  // further.
  EXPECT_FALSE(deserialize_function_schema(nested_tables(129, {"modes", "M"})).has_value());
}

}  // namespace
}  // namespace drux
