/*
 * Tests reading FunctionSchema and SchemaRegistry from TOML, and writing them back. Reader tests
 * parse a document and pass the node under a fixed key to deserialize_function_schema or
 * deserialize_schema_registry. These return an empty optional on any mismatch, however deep it
 * lies. Writer tests call write_schema_registry or write_function_schema, which return either the
 * text or an error message, and several feed that text back through the reader to check that the
 * schema survives unchanged. Reader and writer share a nesting bound of 128 levels.
 */
#include <gtest/gtest.h>

#include "schema/schema_reader.hpp"
#include "schema/schema_writer.hpp"
#include "schema/toml_document.hpp"

namespace drux {
namespace {

/// Reads the schema written under the key `s` of `document`.
std::optional<FunctionSchema> read_schema(std::string_view document) {
  toml::table table = toml::parse(document);
  // The node under s is dereferenced without a check, so every test document must define s.
  return deserialize_function_schema(*table.get("s"));
}

// Builds the expected multi-value list plus per-keyword types, inserting the types in the given
// order.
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

// The reader fills a missing min or max with 0, so a lone min of 1 compares equal to
// with_positional(1, 0).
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

// line holds __LINE__, so a failing case can be traced back to its row in the table.
struct ReadCase {
  int line;
  const char* document;
  FunctionSchema expected;
};

TEST(SchemaToml, ReadsAcceptedForms) {
  // The array form maps elements by position. In [{}, true], the empty table becomes a positional
  // spec of 0 and 0, and true sets no_break_first_argument. An empty array sets nothing and equals
  // the default schema.
  FunctionSchema array_form = with_positional(0, 0);
  array_form.no_break_first_argument = true;
  FunctionSchema glob_mode;
  // A dotted header such as [s.modes.GLOB] builds the same nested table as an inline one, so it
  // reads into mode GLOB.
  glob_mode.modes.insert_or_assign("GLOB", [] {
    FunctionSchema mode;
    mode.options = {"LIST_DIRECTORIES"};
    return mode;
  }());
  FunctionSchema all_lists;
  // Lists are kept as written: the repeated Q, the lower-case dest and the empty name are not
  // dropped, merged or case-folded.
  all_lists.simple_keywords = {"PUBLIC", ""};
  all_lists.options = {"Q", "Q"};
  all_lists.one_value_keywords = {"dest"};
  all_lists.path_keywords = {"FILES"};

  // keywords and list_keywords stand for multi_value_keywords, and list_types stands for
  // list_keyword_types. A keyword table adds its name and sets its type, overriding
  // list_keyword_types whatever the key order; of two entries for B, the later type wins and B is
  // listed twice. An outer n overrides the inner table's n. one_per_line with n becomes n_per_line
  // of n, a bare one_per_line or n_per_line means 1, and types without a count drop n. Other keys
  // in a list type table are ignored.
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
  // Each case must read successfully and equal its fixture, and the trace names the source line
  // and document of any failure.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.document);
    std::optional<FunctionSchema> schema = read_schema(c.document);
    // ASSERT returns from the whole test, so the cases after the first unreadable one are not run.
    ASSERT_TRUE(schema.has_value());
    EXPECT_EQ(*schema, c.expected);
  }
}

TEST(SchemaToml, NestedSchemasKeepEveryField) {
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
  // subparsers.find returns a pointer that is null when the name is absent, so the ASSERT guards
  // the dereferences below.
  const FunctionSchema* section = schema->subparsers.find("DESTINATION");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->positional, (PositionalSpec{0, 1}));
  // X was declared by a keyword table inside the subparser, so its type is resolved there and not
  // in the outer schema.
  EXPECT_EQ(section->list_type("X"), ListType::command_argv());
  const FunctionSchema* deep = section->modes.find("Deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->options, std::vector<std::string>{"ALL"});
}

TEST(SchemaToml, RejectsWhatDoesNotFit) {
  // Known keys must hold exactly the expected type, unlike unknown keys, which are skipped. Giving
  // both names of an aliased field fails even when both are empty. Keyword entries need a table
  // with both name and list_type. n must be a non-negative integer no greater than 255, and this
  // is checked even for types that ignore n. List type names must match exactly in lower-case
  // snake case. positional takes at most two non-negative integers. A compound entry needs a name
  // and headers given as arrays of arrays, and its array form allows at most three elements.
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
    SCOPED_TRACE(testing::Message() << "line " << line << ": " << document);
    // Only an empty optional is checked for; no error message is expected from the reader.
    EXPECT_FALSE(read_schema(document).has_value());
  }
}

TEST(SchemaToml, RegistryReader) {
  // Reads the node under r as a whole registry, dereferencing it unchecked like read_schema.
  auto read = [](std::string_view document) {
    toml::table table = toml::parse(document);
    return deserialize_schema_registry(*table.get("r"));
  };
  // Anything but a table fails, and a single entry that is not a valid schema, such as b or bad,
  // fails the whole registry.
  for (const char* document : {"r = 1", "r = 'x'", "r = []", "r = 1979-05-27T00:00:00", "r = { a = {}, b = 'x' }",
                               "[r.good]\n[r.bad]\ndefault_list_type = 'wide'"}) {
    SCOPED_TRACE(document);
    EXPECT_FALSE(read(document).has_value());
  }
  std::optional<SchemaRegistry> empty = read("r = {}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->schemas.empty());

  // Names are stored as written. The quoted key my.cmd stays one name, MyCommand keeps its
  // capitals, and the unknown key x is skipped. The date under dated reads as a default schema,
  // because a date-time reads as a table with one unknown key.
  std::optional<SchemaRegistry> registry =
      read("[r]\ndated = 1979-05-27\n[r.MyCommand]\noptions = ['A']\n[r.\"my.cmd\"]\nx = 1");
  ASSERT_TRUE(registry.has_value());
  ASSERT_EQ(registry->schemas.size(), 3u);
  EXPECT_EQ(registry->schemas.at("MyCommand").options, std::vector<std::string>{"A"});
  EXPECT_EQ(registry->schemas.at("my.cmd"), FunctionSchema{});
  EXPECT_EQ(registry->schemas.at("dated"), FunctionSchema{});
  // get lower-cases the query to mycommand, which is not a stored key, so an entry read with
  // capitals cannot be looked up.
  EXPECT_EQ(registry->get("MyCommand"), nullptr);
}

/// A schema whose modes nest `levels` schemas deep, each through the mode M.
FunctionSchema nested_modes(std::size_t levels) {
  // The schema is built from the inside out: each pass wraps the previous schema as mode M of a
  // fresh one. So 0 levels gives the default schema, and 2 levels gives M inside M.
  FunctionSchema schema;
  for (std::size_t i = 0; i < levels; ++i) {
    FunctionSchema outer;
    outer.modes.insert_or_assign("M", std::move(schema));
    schema = std::move(outer);
  }
  return schema;
}

TEST(SchemaToml, ReaderStopsAtTheNestingBound) {
  // Built in memory, so no document has been measured: the reader bounds itself.
  auto nested = [](std::size_t levels) {
    toml::table schema;
    for (std::size_t i = 0; i < levels; ++i) {
      toml::table modes;
      modes.insert("M", std::move(schema));
      toml::table outer;
      outer.insert("modes", std::move(modes));
      schema = std::move(outer);
    }
    return schema;
  };
  // 128 levels read into the same schema as nested_modes(128). One more level fails the whole read
  // instead of cutting it short.
  EXPECT_EQ(deserialize_function_schema(nested(128)), nested_modes(128));
  EXPECT_FALSE(deserialize_function_schema(nested(129)).has_value());
}

// Only the three keyword lists are set; every other field stays at its default, which the writer
// still prints.
FunctionSchema scanned(std::vector<std::string> options, std::vector<std::string> one, std::vector<std::string> multi) {
  FunctionSchema schema;
  schema.options = std::move(options);
  schema.one_value_keywords = std::move(one);
  schema.multi_value_keywords = std::move(multi);
  return schema;
}

// A failed write is recorded as a test failure and yields empty text, so the caller keeps running
// and its own comparison fails too.
std::string write(const SchemaRegistry& registry) {
  TomlWriteResult result = write_schema_registry(registry, "functions");
  EXPECT_TRUE(result.has_value()) << result.error();
  return result ? *result : "";
}

// Even with no entries, the root header is printed, so the text still parses with functions
// present.
TEST(SchemaTomlWriter, EmptyRegistryIsItsHeaderAlone) { EXPECT_EQ(write(SchemaRegistry{}), "[functions]\n"); }

TEST(SchemaTomlWriter, ScannedSchemas) {
  // Every field is printed even at its default, in one fixed order: scalars and arrays first, then
  // list_keyword_types, modes and subparsers as their own subtables, with blank lines between
  // blocks. positional is left out while it is unset.
  SchemaRegistry registry;
  // Entries come out sorted by name, whatever the map's order.
  registry.schemas.emplace("zz", scanned({"QUIET", "REQUIRED"}, {}, {}));
  registry.schemas.emplace("my_helper", scanned({"QUIET"}, {"DESTINATION"}, {"FILES"}));
  EXPECT_EQ(write(registry),
            "[functions.my_helper]\n"
            "no_break_first_argument = false\n"
            "simple_keywords = []\n"
            "options = [\"QUIET\"]\n"
            "one_value_keywords = [\"DESTINATION\"]\n"
            "multi_value_keywords = [\"FILES\"]\n"
            "default_list_type = \"packed\"\n"
            "compound_list_keywords = []\n"
            "path_keywords = []\n"
            "\n"
            "[functions.my_helper.list_keyword_types]\n"
            "\n"
            "[functions.my_helper.modes]\n"
            "\n"
            "[functions.my_helper.subparsers]\n"
            "\n"
            "[functions.zz]\n"
            "no_break_first_argument = false\n"
            "simple_keywords = []\n"
            "options = [\"QUIET\", \"REQUIRED\"]\n"
            "one_value_keywords = []\n"
            "multi_value_keywords = []\n"
            "default_list_type = \"packed\"\n"
            "compound_list_keywords = []\n"
            "path_keywords = []\n"
            "\n"
            "[functions.zz.list_keyword_types]\n"
            "\n"
            "[functions.zz.modes]\n"
            "\n"
            "[functions.zz.subparsers]\n");
}

TEST(SchemaTomlWriter, KeysAndStrings) {
  // A name like my-tool_2 stays a bare key. A dot, a quote, the empty name and non-ASCII text all
  // force a quoted key, with the quote escaped.
  const std::pair<const char*, const char*> names[] = {
      {"my-tool_2", "[functions.my-tool_2]\n"},
      {"a.b", "[functions.\"a.b\"]\n"},
      {"a\"b", "[functions.\"a\\\"b\"]\n"},
      {"", "[functions.\"\"]\n"},
      {"caf\xC3\xA9", "[functions.\"caf\xC3\xA9\"]\n"},
  };
  for (const auto& [name, header] : names) {
    SCOPED_TRACE(name);
    SchemaRegistry registry;
    registry.schemas.emplace(name, FunctionSchema{});
    // Only the header prefix is compared; the rest of each entry is the fixed block of defaults.
    EXPECT_EQ(write(registry).substr(0, std::string_view(header).size()), header);
  }

  SchemaRegistry registry;
  registry.schemas.emplace("f",
                           scanned({"a\"b\\c", "tab\there", std::string("nul\0x\x7f\x1b", 7), "line\r\n"}, {}, {}));
  std::string text = write(registry);
  // Quote and backslash get backslash escapes, while tab, CR and LF get their short forms. NUL,
  // DEL and ESC get a u escape with four upper-case hex digits.
  EXPECT_NE(text.find("options = [\"a\\\"b\\\\c\", \"tab\\there\", \"nul\\u0000x\\u007F\\u001B\", \"line\\r\\n\"]\n"),
            std::string::npos)
      << text;
  // Reading the text back must give the same registry, so every escape the writer emits is one the
  // reader undoes.
  toml::table back = toml::parse(text);
  std::optional<SchemaRegistry> read = deserialize_schema_registry(*back.get("functions"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, registry);
}

TEST(SchemaTomlWriter, TextThatIsNotUtf8CannotBeWritten) {
  SchemaRegistry registry;
  // A value that is not valid UTF-8 fails the write with a non-empty message, and so does a name
  // that is not valid UTF-8.
  registry.schemas.emplace("f", scanned({"\xC3"}, {}, {}));
  TomlWriteResult result = write_schema_registry(registry, "functions");
  ASSERT_FALSE(result.has_value());
  EXPECT_FALSE(result.error().empty());
  registry.schemas.clear();
  registry.schemas.emplace("\xFF", FunctionSchema{});
  EXPECT_FALSE(write_schema_registry(registry, "functions").has_value());
}

TEST(SchemaTomlWriter, CountsBeyondTomlIntegersCannotBeWritten) {
  FunctionSchema schema;
  // TOML integers are signed 64-bit, so 2^63 is one past the largest count that can be written.
  schema.positional = PositionalSpec{0, 9223372036854775808ULL};
  EXPECT_FALSE(write_function_schema(schema, {"f"}).has_value());
}

TEST(SchemaTomlWriter, EverySchemaReadsBackUnchanged) {
  // The maps of a schema keep insertion order, and a read fills them in key order,
  // so the fixture inserts its map entries sorted.
  FunctionSchema section;
  section.positional = PositionalSpec{1, 3};
  section.list_keyword_types.insert_or_assign("A B", ListType::n_per_line(0));
  section.list_keyword_types.insert_or_assign("FILES", ListType::path());
  FunctionSchema schema = scanned({"QUIET"}, {"DESTINATION"}, {"FILES", "COMMAND", "PROPS"});
  // The largest TOML integer, 2^63 − 1, must survive the round trip.
  schema.positional = PositionalSpec{0, 9223372036854775807ULL};
  schema.no_break_first_argument = true;
  schema.simple_keywords = {"PUBLIC", ""};
  schema.list_keyword_types.insert_or_assign("COMMAND", ListType::command_argv());
  schema.list_keyword_types.insert_or_assign("PROPS", ListType::n_per_line(2));
  schema.default_list_type = ListType::condition();
  schema.compound_list_keywords.push_back({"IN", {{"ITEMS"}, {"ZIP", "LISTS"}, {}}, ListType::n_per_line(1)});
  schema.compound_list_keywords.push_back({"X\"", {}, ListType::packed()});
  schema.modes.insert_or_assign("GLOB", scanned({"LIST_DIRECTORIES"}, {}, {}));
  schema.modes.insert_or_assign("READ", FunctionSchema{});
  schema.path_keywords = {"DIRS"};
  schema.subparsers.insert_or_assign("TARGETS", section);

  SchemaRegistry registry;
  registry.schemas.emplace("custom", schema);
  // Other.Name has capitals and a dot: it is written as a quoted key and read back under the same
  // name, not lowered.
  registry.schemas.emplace("Other.Name", FunctionSchema{});
  std::string text = write(registry);
  toml::table back = toml::parse(text);
  std::optional<SchemaRegistry> read = deserialize_schema_registry(*back.get("functions"));
  ASSERT_TRUE(read.has_value()) << text;
  EXPECT_EQ(*read, registry) << text;

  // write_function_schema takes the key path of its header. rfind from position 0 can only match
  // at the start, so this checks that [x.y] comes first.
  TomlWriteResult one = write_function_schema(schema, {"x", "y"});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->rfind("[x.y]\n", 0), 0u);
  toml::table one_back = toml::parse(*one);
  // at_path walks the dotted path to the written table, which must read back to the same schema.
  EXPECT_EQ(deserialize_function_schema(*one_back.at_path("x.y").node()), schema) << *one;
}

TEST(SchemaTomlWriter, NestingStopsWhereReadingWould) {
  // Under [functions.f] the schema L modes deep has its table at depth 2 + 2L, and
  // its own lines reach up to four levels further: 61 levels fit in 128, 62 do not.
  SchemaRegistry fits;
  // With L = 61, the depth is 2 + 122 + 4 = 128, exactly the bound. With L = 62, it is 2 + 124 + 4
  // = 130.
  fits.schemas.emplace("f", nested_modes(61));
  std::string text = write(fits);
  // parse_toml_document yields an optional, which is checked before the text at the bound is read
  // back and compared.
  std::optional<toml::table> back = parse_toml_document(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(deserialize_schema_registry(*back->get("functions")), fits);

  SchemaRegistry deeper;
  deeper.schemas.emplace("f", nested_modes(62));
  TomlWriteResult result = write_schema_registry(deeper, "functions");
  ASSERT_FALSE(result.has_value());
  // The whole write fails with this exact message, and no text comes back.
  EXPECT_EQ(result.error(), "tables nest deeper than 128 levels");
}

}  // namespace
}  // namespace drux
