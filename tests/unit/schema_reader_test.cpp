#include "schema/schema_reader.hpp"

#include <gtest/gtest.h>

#include "repeated.hpp"

namespace drux {
namespace {

using drux::testing::nested_modes;
using drux::testing::nested_tables;

/// Reads the schema written under the key `s` of `document`.
std::optional<FunctionSchema> read_schema(std::string_view document) {
  toml::table table = toml::parse(document);
  return deserialize_function_schema(*table.get("s"));
}

FunctionSchema with_keywords(std::vector<std::string> multi,
                             std::initializer_list<std::pair<const char*, ListType>> types = {}) {
  FunctionSchema schema;
  schema.multi_value_keywords = std::move(multi);
  for (const auto& [name, type] : types) schema.list_keyword_types.insert_or_assign(name, type);
  return schema;
}

FunctionSchema with_default_type(ListType type) {
  FunctionSchema schema;
  schema.default_list_type = type;
  return schema;
}

FunctionSchema with_positional(std::uint64_t min, std::uint64_t max) {
  FunctionSchema schema;
  schema.positional = PositionalSpec{min, max};
  return schema;
}

FunctionSchema with_compound(CompoundListKeyword keyword) {
  FunctionSchema schema;
  schema.compound_list_keywords.push_back(std::move(keyword));
  return schema;
}

struct ReadCase {
  int line;
  const char* document;
  FunctionSchema expected;
};

TEST(SchemaReader, ReadsAcceptedForms) {
  FunctionSchema array_form = with_positional(0, 0);
  array_form.no_break_first_argument = true;
  FunctionSchema glob_mode;
  glob_mode.modes.insert_or_assign("GLOB", [] {
    FunctionSchema mode;
    mode.options = {"LIST_DIRECTORIES"};
    return mode;
  }());
  FunctionSchema all_lists;
  all_lists.simple_keywords = {"PUBLIC", ""};
  all_lists.options = {"Q", "Q"};
  all_lists.one_value_keywords = {"dest"};
  all_lists.path_keywords = {"FILES"};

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
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.document);
    std::optional<FunctionSchema> schema = read_schema(c.document);
    ASSERT_TRUE(schema.has_value());
    EXPECT_EQ(*schema, c.expected);
  }
}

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
  const FunctionSchema* section = schema->subparsers.find("DESTINATION");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->positional, (PositionalSpec{0, 1}));
  EXPECT_EQ(section->list_type("X"), ListType::command_argv());
  const FunctionSchema* deep = section->modes.find("Deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->options, std::vector<std::string>{"ALL"});
}

TEST(SchemaReader, RejectsWhatDoesNotFit) {
  const std::pair<int, const char*> cases[] = {
      {__LINE__, "s = { keywords = [], multi_value_keywords = [] }"},
      {__LINE__, "s = { list_keywords = [], multi_value_keywords = [] }"},
      {__LINE__, "s = { keywords = [], list_keywords = [] }"},
      {__LINE__, "s = { list_types = {}, list_keyword_types = {} }"},
      {__LINE__, "s = 'install'"},
      {__LINE__, "s = 3"},
      {__LINE__, "s = [{}, false, [], [], [], [], {}, 'packed', [], {}, [], {}, 1]"},
      {__LINE__, "s = [{}, 'true']"},
      {__LINE__, "s = { options = 'QUIET' }"},
      {__LINE__, "s = { no_break_first_argument = 'true' }"},
      {__LINE__, "s = { no_break_first_argument = 1 }"},
      {__LINE__, "s = { simple_keywords = ['A', 1] }"},
      {__LINE__, "s = { path_keywords = [['A']] }"},
      {__LINE__, "s = { modes = 'GLOB' }"},
      {__LINE__, "s = { modes = { GLOB = 'x' } }"},
      {__LINE__, "s = { subparsers = [] }"},
      {__LINE__, "s = { list_keyword_types = [] }"},
      // Keyword entries.
      {__LINE__, "s = { keywords = [{ name = 'B' }] }"},
      {__LINE__, "s = { keywords = [{ list_type = 'path' }] }"},
      {__LINE__, "s = { keywords = [['B', 'path']] }"},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = 'path', n = 256 }] }"},
      {__LINE__, "s = { keywords = [{ name = 'B', list_type = 'path', n = -1 }] }"},
      {__LINE__, "s = { keywords = [{ name = 1, list_type = 'path' }] }"},
      {__LINE__, "s = { keywords = [1] }"},
      // List types.
      {__LINE__, "s = { default_list_type = 'Packed' }"},
      {__LINE__, "s = { default_list_type = 'one-per-line' }"},
      {__LINE__, "s = { default_list_type = ' packed' }"},
      {__LINE__, "s = { default_list_type = { type = 'path', n = 300 } }"},
      {__LINE__, "s = { default_list_type = { type = 'n_per_line', n = 2.0 } }"},
      {__LINE__, "s = { default_list_type = { n = 2 } }"},
      {__LINE__, "s = { default_list_type = ['n_per_line', 2] }"},
      {__LINE__, "s = { default_list_type = 1 }"},
      {__LINE__, "s = { list_keyword_types = { A = 'wide' } }"},
      // Positional specs.
      {__LINE__, "s = { positional = [1, 2, 3] }"},
      {__LINE__, "s = { positional = { min = -1 } }"},
      {__LINE__, "s = { positional = { max = 1.0 } }"},
      {__LINE__, "s = { positional = 'x' }"},
      // Compound keyword entries.
      {__LINE__, "s = { compound_list_keywords = [[]] }"},
      {__LINE__, "s = { compound_list_keywords = [['IN', [], 'packed', 1]] }"},
      {__LINE__, "s = { compound_list_keywords = [{ headers = [['A']] }] }"},
      {__LINE__, "s = { compound_list_keywords = [{ name = 'F', headers = ['A', 'B'] }] }"},
      {__LINE__, "s = { compound_list_keywords = [{ name = 'F', list_type = 'bogus' }] }"},
      {__LINE__, "s = { compound_list_keywords = { name = 'F' } }"},
      // Failures deep inside fail the whole schema.
      {__LINE__, "[s.modes.GLOB]\ndefault_list_type = 'wide'"},
      {__LINE__, "[s.subparsers.A.subparsers.B]\noptions = [1]"},
      // A date-time reads as a table with one unknown key, which these places refuse.
      {__LINE__, "s = { keywords = [1979-05-27] }"},
      {__LINE__, "s = { default_list_type = 1979-05-27 }"},
      {__LINE__, "s = { compound_list_keywords = [1979-05-27] }"},
      {__LINE__, "s = { list_keyword_types = 1979-05-27 }"},
      {__LINE__, "s = { modes = 1979-05-27 }"},
      {__LINE__, "s = { subparsers = 07:32:00 }"},
  };
  for (const auto& [line, document] : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << line << ": " << document);
    EXPECT_FALSE(read_schema(document).has_value());
  }
}

TEST(SchemaReader, RegistryReader) {
  auto read = [](std::string_view document) {
    toml::table table = toml::parse(document);
    return deserialize_schema_registry(*table.get("r"));
  };
  for (const char* document : {"r = 1", "r = 'x'", "r = []", "r = 1979-05-27T00:00:00", "r = { a = {}, b = 'x' }",
                               "[r.good]\n[r.bad]\ndefault_list_type = 'wide'"}) {
    SCOPED_TRACE(document);
    EXPECT_FALSE(read(document).has_value());
  }
  std::optional<SchemaRegistry> empty = read("r = {}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->schemas.empty());

  std::optional<SchemaRegistry> registry =
      read("[r]\ndated = 1979-05-27\n[r.MyCommand]\noptions = ['A']\n[r.\"my.cmd\"]\nx = 1");
  ASSERT_TRUE(registry.has_value());
  ASSERT_EQ(registry->schemas.size(), 3u);
  EXPECT_EQ(registry->schemas.at("MyCommand").options, std::vector<std::string>{"A"});
  EXPECT_EQ(registry->schemas.at("my.cmd"), FunctionSchema{});
  EXPECT_EQ(registry->schemas.at("dated"), FunctionSchema{});
  EXPECT_EQ(registry->get("MyCommand"), nullptr);
}

TEST(SchemaReader, StopsAtTheNestingBound) {
  // Built in memory, so no document has been measured: the reader bounds itself.
  EXPECT_EQ(deserialize_function_schema(nested_tables(128, {"modes", "M"})), nested_modes(128));
  EXPECT_FALSE(deserialize_function_schema(nested_tables(129, {"modes", "M"})).has_value());
}

}  // namespace
}  // namespace drux
