/*
 * Checks the TOML text that write_schema_registry and write_function_schema produce: exact output
 * for schemas that are mostly defaults, key quoting and string escaping. It also checks that
 * writing is refused for text that is not UTF-8, for counts above the TOML integer range and for
 * nesting past 128 levels. Most checks parse the text and read it back with
 * deserialize_schema_registry or deserialize_function_schema, expecting the original, so writer
 * and reader are tested as a pair. nested_modes comes from the shared test helpers.
 */
#include "schema/schema_writer.hpp"

#include <gtest/gtest.h>

#include "repeated.hpp"
#include "schema/schema_reader.hpp"
#include "schema/toml_document.hpp"

namespace drux {
namespace {

using drux::testing::nested_modes;

// Sets only the three keyword lists; every other field stays at its default, and the writer prints
// those defaults too.
FunctionSchema scanned(std::vector<std::string> options, std::vector<std::string> one, std::vector<std::string> multi) {
  FunctionSchema schema;
  schema.options = std::move(options);
  schema.one_value_keywords = std::move(one);
  schema.multi_value_keywords = std::move(multi);
  return schema;
}

// On failure, the error is recorded as a test failure and empty text is returned, so the caller's
// comparison fails as well.
std::string write(const SchemaRegistry& registry) {
  TomlWriteResult result = write_schema_registry(registry, "functions");
  EXPECT_TRUE(result.has_value()) << result.error();
  return result ? *result : "";
}

TEST(SchemaWriter, EmptyRegistryIsItsHeaderAlone) { EXPECT_EQ(write(SchemaRegistry{}), "[functions]\n"); }

TEST(SchemaWriter, ScannedSchemas) {
  SchemaRegistry registry;
  // Entries come out sorted by name, whatever the map's order.
  registry.schemas.emplace("zz", scanned({"QUIET", "REQUIRED"}, {}, {}));
  registry.schemas.emplace("my_helper", scanned({"QUIET"}, {"DESTINATION"}, {"FILES"}));
  // Both entries print every field in one fixed order, with positional omitted while unset. The
  // three map fields come out as their own subtables, and blocks are separated by blank lines.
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

TEST(SchemaWriter, KeysAndStrings) {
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
    // Only each output's header prefix is compared against the expected quoted or bare key.
    EXPECT_EQ(write(registry).substr(0, std::string_view(header).size()), header);
  }

  SchemaRegistry registry;
  registry.schemas.emplace("f",
                           scanned({"a\"b\\c", "tab\there", std::string("nul\0x\x7f\x1b", 7), "line\r\n"}, {}, {}));
  std::string text = write(registry);
  // Quote and backslash get backslash escapes, and tab, CR and LF get short forms. NUL, DEL and
  // ESC get four-digit upper-case u escapes.
  EXPECT_NE(text.find("options = [\"a\\\"b\\\\c\", \"tab\\there\", \"nul\\u0000x\\u007F\\u001B\", \"line\\r\\n\"]\n"),
            std::string::npos)
      << text;
  toml::table back = toml::parse(text);
  std::optional<SchemaRegistry> read = deserialize_schema_registry(*back.get("functions"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, registry);
}

TEST(SchemaWriter, TextThatIsNotUtf8CannotBeWritten) {
  SchemaRegistry registry;
  // A value and a name that are not valid UTF-8 each stop the write with a non-empty error.
  registry.schemas.emplace("f", scanned({"\xC3"}, {}, {}));
  TomlWriteResult result = write_schema_registry(registry, "functions");
  ASSERT_FALSE(result.has_value());
  EXPECT_FALSE(result.error().empty());
  registry.schemas.clear();
  registry.schemas.emplace("\xFF", FunctionSchema{});
  EXPECT_FALSE(write_schema_registry(registry, "functions").has_value());
}

TEST(SchemaWriter, CountsBeyondTomlIntegersCannotBeWritten) {
  FunctionSchema schema;
  // This is one past the largest signed 64-bit integer, which a TOML integer cannot hold.
  schema.positional = PositionalSpec{0, 9223372036854775808ULL};
  EXPECT_FALSE(write_function_schema(schema, {"f"}).has_value());
}

TEST(SchemaWriter, EverySchemaReadsBackUnchanged) {
  // The maps of a schema keep insertion order, and a read fills them in key order,
  // so the fixture inserts its map entries sorted.
  FunctionSchema section;
  section.positional = PositionalSpec{1, 3};
  section.list_keyword_types.insert_or_assign("A B", ListType::n_per_line(0));
  section.list_keyword_types.insert_or_assign("FILES", ListType::path());
  FunctionSchema schema = scanned({"QUIET"}, {"DESTINATION"}, {"FILES", "COMMAND", "PROPS"});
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
  registry.schemas.emplace("Other.Name", FunctionSchema{});
  std::string text = write(registry);
  toml::table back = toml::parse(text);
  std::optional<SchemaRegistry> read = deserialize_schema_registry(*back.get("functions"));
  ASSERT_TRUE(read.has_value()) << text;
  EXPECT_EQ(*read, registry) << text;

  // rfind from position 0 can only match at the start, so this checks that the header for the path
  // x, y comes first.
  TomlWriteResult one = write_function_schema(schema, {"x", "y"});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->rfind("[x.y]\n", 0), 0u);
  toml::table one_back = toml::parse(*one);
  EXPECT_EQ(deserialize_function_schema(*one_back.at_path("x.y").node()), schema) << *one;
}

TEST(SchemaWriter, NestingStopsWhereReadingWould) {
  // Under [functions.f] the schema L modes deep has its table at depth 2 + 2L, and
  // its own lines reach up to four levels further: 61 levels fit in 128, 62 do not.
  SchemaRegistry fits;
  // 61 levels give 2 + 122 + 4 = 128, the bound itself, while 62 levels give 130.
  fits.schemas.emplace("f", nested_modes(61));
  std::string text = write(fits);
  auto back = parse_toml_document(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(deserialize_schema_registry(*back->get("functions")), fits);

  SchemaRegistry deeper;
  deeper.schemas.emplace("f", nested_modes(62));
  // The writer fails with this exact message rather than emitting text the reader would refuse.
  TomlWriteResult result = write_schema_registry(deeper, "functions");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "tables nest deeper than 128 levels");
}

}  // namespace
}  // namespace drux
