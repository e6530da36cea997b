/*
 * Tests how a configuration record is read from TOML and how discovery picks the settings for a
 * directory. The record tests parse a document and pass either its root table or the value under
 * key "v" to Config::deserialize. They do this with or without a TomlReadReport, which collects
 * the failure reason, the unknown keys and the schema names that are not lower case, each under
 * its dotted path. The discovery tests write files into a fresh TempDir and call Config::discover
 * or discover_config. They compare the settings with layered, which lays the expected schemas over
 * the compiled-in ones, and the ConfigNotes with the file used, skipped, hidden or found in a
 * parent.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "builtin_schemas/builtin_schemas.hpp"
#include "config/config.hpp"
#include "config_printers.hpp"
#include "repeated.hpp"
#include "temp_dir.hpp"

namespace drux {
namespace {

using drux::testing::repeated;

// Sets the four layout fields and leaves function_schemas empty. The accepted cases show the
// defaults kept by unset fields: space, 4, 100 and 3. For example, "indent_style = 'tab'" gives
// make_config(tab, 4, 100, 3).
Config make_config(IndentStyle style, std::uint64_t indent, std::uint64_t width, std::int64_t threshold) {
  Config config;
  config.indent_style = style;
  config.indent_width = indent;
  config.line_width = width;
  config.source_vertical_list_threshold = threshold;
  return config;
}

/// Reads a `Config` from the whole document, or from the value under `v` when the
/// document has that key.
std::optional<Config> read_config(std::string_view document) {
  // A TOML document's root is always a table. Only a top-level key named exactly v switches to the
  // value form, which lets a case hand over an array or a scalar.
  toml::table table = toml::parse(document);
  if (const toml::node* value = table.get("v")) return Config::deserialize(*value);
  return Config::deserialize(table);
}

/// Reads a `Config` as `read_config` does, at the place of its value in the
/// document, into `report`.
std::optional<Config> read_config(std::string_view document, TomlReadReport& report) {
  toml::table table = toml::parse(document);
  // The root place of the report. top.key("v") puts "v" in front of every reason and key path, as
  // in "v[1] must be an integer of 0 or more" and "v[4].f.options[0]".
  TomlPlace top(report);
  if (const toml::node* value = table.get("v")) return Config::deserialize(*value, top.key("v"));
  return Config::deserialize(table, top);
}

TEST(ConfigRecord, ReadsAcceptedForms) {
  const Config defaults;
  // A schema named "Mine" with every field at its default. "[function_schemas.Mine]" yields it, so
  // a table header alone makes an entry.
  Config with_schema = defaults;
  with_schema.function_schemas.schemas.emplace("Mine", FunctionSchema{});
  // 9223372036854775807, the largest TOML integer, is read into line_width unchanged. A negative
  // source_vertical_list_threshold is accepted, while negative widths are refused in the next
  // test.
  const std::tuple<int, const char*, Config> cases[] = {
      {__LINE__, "", defaults},
      {__LINE__, "indent_style = 'tab'", make_config(IndentStyle::tab, 4, 100, 3)},
      {__LINE__, "indent_style = 'space'\nindent_width = 2", make_config(IndentStyle::space, 2, 100, 3)},
      {__LINE__, "indent_style = { tab = [] }", make_config(IndentStyle::tab, 4, 100, 3)},
      {__LINE__, "[indent_style]\ntab = []", make_config(IndentStyle::tab, 4, 100, 3)},
      {__LINE__, "indent_style = { space = {} }", make_config(IndentStyle::space, 4, 100, 3)},
      {__LINE__, "indent_width = 0\nline_width = 0", make_config(IndentStyle::space, 0, 0, 3)},
      {__LINE__, "line_width = 9223372036854775807", make_config(IndentStyle::space, 4, 9223372036854775807ULL, 3)},
      {__LINE__, "source_vertical_list_threshold = -1", make_config(IndentStyle::space, 4, 100, -1)},
      // Foreign keys are skipped whatever they hold.
      {__LINE__, "indent-width = 2\nIndent_Width = 'x'\ntool = { drux = 1 }", defaults},
      {__LINE__, "function_schemas = {}", defaults},
      {__LINE__, "[function_schemas.Mine]", with_schema},
      // The array form, reached only through pyproject.toml.
      {__LINE__, "v = ['tab', 2]", make_config(IndentStyle::tab, 2, 100, 3)},
      {__LINE__, "v = []", defaults},
      {__LINE__, "v = ['space', 1, 2, -3, { Mine = {} }]",
       [] {
         // Array elements fill indent_style, indent_width, line_width,
         // source_vertical_list_threshold and function_schemas in that order. A shorter array
         // leaves the rest at their defaults: ['tab', 2] keeps 100 and 3, and [] gives the
         // defaults.
         Config config = make_config(IndentStyle::space, 1, 2, -3);
         config.function_schemas.schemas.emplace("Mine", FunctionSchema{});
         return config;
       }()},
  };
  for (const auto& [line, document, expected] : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << line << ": " << document);
    std::optional<Config> config = read_config(document);
    ASSERT_TRUE(config.has_value());
    // Compares with Config's == operator. On failure, the PrintTo overloads from
    // config_printers.hpp show each field by name.
    EXPECT_EQ(*config, expected);
  }
}

// A single bad field refuses the whole record, even beside good ones. "line_width = 80" with a bad
// default_list_type gives nullopt, not a record with width 80. The reason names the full dotted
// path of the bad value.
TEST(ConfigRecord, RefusesTheWholeRecord) {
  // Each case with the reason that the read gives.
  const std::string indent_style =
      R"(indent_style must be "space" or "tab", or a table whose one key is space or tab, set to {} or [])";
  const std::tuple<int, const char*, std::string> cases[] = {
      {__LINE__, "indent_style = 'Tab'", indent_style},
      {__LINE__, "indent_style = 'tabs'", indent_style},
      {__LINE__, "indent_style = 1", indent_style},
      {__LINE__, "indent_style = ['tab']", indent_style},
      {__LINE__, "indent_style = {}", indent_style},
      {__LINE__, "indent_style = { tab = 1 }", indent_style},
      {__LINE__, "indent_style = { tab = [1] }", indent_style},
      {__LINE__, "indent_style = { tab = { a = 1 } }", indent_style},
      {__LINE__, "indent_style = { space = {}, tab = {} }", indent_style},
      {__LINE__, "indent_style = { Tab = {} }", indent_style},
      {__LINE__, "indent_style = 1979-05-27", indent_style},
      {__LINE__, "indent_width = -2\n[function_schemas.mine]", "indent_width must be an integer of 0 or more"},
      {__LINE__, "indent_width = 4.0", "indent_width must be an integer of 0 or more"},
      {__LINE__, "line_width = 100.0", "line_width must be an integer of 0 or more"},
      {__LINE__, "line_width = '100'", "line_width must be an integer of 0 or more"},
      {__LINE__, "line_width = true", "line_width must be an integer of 0 or more"},
      {__LINE__, "source_vertical_list_threshold = 1.5", "source_vertical_list_threshold must be an integer"},
      {__LINE__, "source_vertical_list_threshold = '3'", "source_vertical_list_threshold must be an integer"},
      {__LINE__, "function_schemas = 'x'", "function_schemas must be a table of schemas by command name"},
      {__LINE__, "function_schemas = []", "function_schemas must be a table of schemas by command name"},
      {__LINE__, "line_width = 80\n[function_schemas.mine]\ndefault_list_type = 'wide'",
       R"(function_schemas.mine.default_list_type must be "packed", "path", "command_argv", "n_per_line", )"
       R"("one_per_line" or "condition")"},
      {__LINE__, "v = ['tab', 2, 100, 3, {}, 1]",
       "v must have at most 5 elements: indent_style, indent_width, line_width, source_vertical_list_threshold, "
       "function_schemas"},
      {__LINE__, "v = ['tab', -1]", "v[1] must be an integer of 0 or more"},
      {__LINE__, "v = ['tab', 2, 100, 3, { f = { options = [1] } }]", "v[4].f.options[0] must be a string"},
      {__LINE__, "v = 'tab'", "v must be a table, or an array of its fields in order"},
      {__LINE__, "v = 5", "v must be a table, or an array of its fields in order"},
      {__LINE__, "v = true", "v must be a table, or an array of its fields in order"},
      {__LINE__, "v = 1979-05-27T07:32:00Z", "v must be a table, or an array of its fields in order"},
  };
  for (const auto& [line, document, reason] : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << line << ": " << document);
    // Each document is read twice. First without a report, to show the refusal does not depend on
    // one. Then with a report, whose single failure string must match exactly.
    EXPECT_FALSE(read_config(document).has_value());
    TomlReadReport report;
    EXPECT_FALSE(read_config(document, report).has_value());
    EXPECT_EQ(report.failure, reason);
  }
}

// Unknown keys are noted while the read still succeeds. Keys that need it are quoted, with inner
// quotes escaped, and array positions appear in brackets. A schema's keys count as unknown only
// when its fields are spelled differently, e.g. "Options" beside "options".
TEST(ConfigRecord, NotesUnknownKeysByTheirDottedKeys) {
  struct Case {
    int line;
    const char* document;
    std::vector<std::string> keys;
  };
  // Keys come in the order of the TOML library's tables, by bytes, and depth first.
  const Case cases[] = {
      {__LINE__, "line_width = 80\nindent_width = 2", {}},
      {__LINE__, "indent-width = 2\nIndent_Width = 'x'\ntool = { drux = 1 }", {"Indent_Width", "indent-width", "tool"}},
      {__LINE__,
       "line_widht = 40\n[function_schemas.copy_files]\nOptions = ['QUIET']\noptions = ['A']",
       {"function_schemas.copy_files.Options", "line_widht"}},
      {__LINE__,
       "[function_schemas.\"my.func\"]\n\"a b\" = 1\n\"\" = 2\n'say \"hi\"' = 3\n",
       {R"(function_schemas."my.func"."")", R"(function_schemas."my.func"."a b")",
        R"(function_schemas."my.func"."say \"hi\"")"}},
      {__LINE__, "[function_schemas.f.modes.\"\xC3\xBC\"]\nx = 1", {"function_schemas.f.modes.\"\xC3\xBC\".x"}},
      {__LINE__,
       "[function_schemas.f]\ncompound_list_keywords = [['IN', [], { type = 'path', x = 1 }]]",
       {"function_schemas.f.compound_list_keywords[0][2].x"}},
      {__LINE__,
       "v = ['tab', 2, 100, 3, { f = { keywords = [{ name = 'A', list_type = { type = 'path', m = 1 } }] } }]",
       {"v[4].f.keywords[0].list_type.m"}},
      // A date-time stands for a table whose one key has no name to show.
      {__LINE__, "[function_schemas]\ndated = 1979-05-27", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.document);
    TomlReadReport report;
    EXPECT_TRUE(read_config(c.document, report).has_value());
    EXPECT_EQ(report.unknown_keys, c.keys);
    // Unknown keys never set a failure.
    EXPECT_EQ(report.failure, "");
  }
}

// Only the names that commands are looked up by are checked: the keys of function_schemas and of
// the array form's fifth element. They come in document order, and "Mine" is noted even when
// "mine" is also present. With Unicode case, "üß" counts as lower while "Ü" and "Σ" do not.
TEST(ConfigRecord, NotesSchemaNamesThatAreNotLowerCase) {
  struct Case {
    int line;
    const char* document;
    std::vector<std::string> keys;
  };
  // In document order, where the TOML library lists its keys sorted.
  const Case cases[] = {
      {__LINE__, "[function_schemas.install]\n[function_schemas.my_cmd-2]", {}},
      {__LINE__,
       "[function_schemas.My_Cmd]\n[function_schemas.my_cmd]\n[function_schemas.INSTALL]",
       {"function_schemas.My_Cmd", "function_schemas.INSTALL"}},
      {__LINE__,
       "function_schemas.Zed = {}\nfunction_schemas.Alpha = {}",
       {"function_schemas.Zed", "function_schemas.Alpha"}},
      {__LINE__, "function_schemas = { b = {}, A = {} }", {"function_schemas.A"}},
      // Unicode lower case, as the lookup by command name uses it.
      {__LINE__,
       "[function_schemas.\"\xC3\xBC\xC3\x9F\"]\n[function_schemas.\"\xC3\x9C\"]",
       {"function_schemas.\"\xC3\x9C\""}},
      {__LINE__, "[function_schemas.\"\xCE\xA3\"]", {"function_schemas.\"\xCE\xA3\""}},
      // Only the names that commands are looked up by.
      {__LINE__, "[function_schemas.f.modes.ALL]\n[function_schemas.f.subparsers.ALL]", {}},
      {__LINE__, "v = ['tab', 2, 100, 3, { Mine = {}, mine = {}, A = {} }]", {"v[4].Mine", "v[4].A"}},
      {__LINE__, "[v.function_schemas.My_Cmd]", {"v.function_schemas.My_Cmd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.document);
    TomlReadReport report;
    EXPECT_TRUE(read_config(c.document, report).has_value());
    EXPECT_EQ(report.unlowered_keys, c.keys);
  }
}

using drux::testing::TempDir;

/// The expected result of discovery: the layout values of `config` and the
/// compiled-in table with `config`'s schemas laid over it.
Config layered(Config config) {
  // A user entry replaces a compiled-in entry of the same exact name as a whole, as
  // UserSchemasReplaceWholeEntriesByExactName checks. All other compiled-in entries stay.
  config.function_schemas =
      SchemaRegistry::merge(SchemaRegistry{builtin_schemas()}, std::move(config.function_schemas));
  return config;
}

// .druxrc is tried before pyproject.toml's tool.drux entry, and the first that reads wins, even an
// empty .druxrc. The following are passed over: a .druxrc that is not valid TOML (a repeated key,
// invalid UTF-8 in a string or comment) and one whose record is refused (indent_width = -2). Those
// fall through to pyproject's indent_width 2. A .druxrc holding [tool.drux] is read as a record
// with the unknown key tool, so it still wins with the defaults.
TEST(ConfigDiscovery, FirstUsableSourceWins) {
  const char* pyproject = "[tool.drux]\nindent_width = 2\n";
  struct Case {
    int line;
    std::optional<const char*> druxrc;
    std::optional<const char*> pyproject;
    Config expected;
  };
  const Case cases[] = {
      {__LINE__, std::nullopt, std::nullopt, Config{}},
      {__LINE__, "", pyproject, Config{}},
      {__LINE__, "line_width = 80", pyproject, make_config(IndentStyle::space, 4, 80, 3)},
      {__LINE__, "line_width = 80\nline_width = 90", pyproject, make_config(IndentStyle::space, 2, 100, 3)},
      {__LINE__, "indent_width = -2\nline_width = 80", pyproject, make_config(IndentStyle::space, 2, 100, 3)},
      {__LINE__, "indent_width = -2", std::nullopt, Config{}},
      {__LINE__, "line_width = \"\xFF\"", pyproject, make_config(IndentStyle::space, 2, 100, 3)},
      {__LINE__, "# \xC0\x80\nline_width = 80", pyproject, make_config(IndentStyle::space, 2, 100, 3)},
      {__LINE__, std::nullopt, "[project]\nname = 'x'\n", Config{}},
      {__LINE__, std::nullopt, "[tool.drux]\nindent_width = 2\n[other]\nbroken = \n", Config{}},
      {__LINE__, std::nullopt, "tool = 5\n", Config{}},
      {__LINE__, std::nullopt, "[tool.other]\nx = 1\n", Config{}},
      {__LINE__, std::nullopt, "[tool]\ndrux = 'tab'\n", Config{}},
      {__LINE__, std::nullopt, "[tool.drux]\nindent_width = -1\n", Config{}},
      {__LINE__, std::nullopt, "[tool]\ndrux = ['tab', 3]\n", make_config(IndentStyle::tab, 3, 100, 3)},
      {__LINE__, "[tool.drux]\nindent_width = 7\n", pyproject, Config{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    // A fresh directory per case, so no file written for one case is seen by the next.
    TempDir dir;
    if (c.druxrc) dir.write(".druxrc", *c.druxrc);
    if (c.pyproject) dir.write("pyproject.toml", *c.pyproject);
    EXPECT_EQ(Config::discover(dir.path()), layered(c.expected));
  }
}

TEST(ConfigDiscovery, UnusableDruxrcPathsArePassedOver) {
  {
    TempDir dir;
    // A directory named .druxrc cannot be read as a file, so pyproject.toml's line_width 60
    // applies.
    std::filesystem::create_directory(dir.path() / ".druxrc");
    dir.write("pyproject.toml", "[tool.drux]\nline_width = 60\n");
    EXPECT_EQ(Config::discover(dir.path()), layered(make_config(IndentStyle::space, 4, 60, 3)));
  }
  {
    TempDir dir;
    // A .druxrc link to a missing target is passed over in the same way.
    std::filesystem::create_symlink(dir.path() / "missing", dir.path() / ".druxrc");
    dir.write("pyproject.toml", "[tool.drux]\nline_width = 60\n");
    EXPECT_EQ(Config::discover(dir.path()), layered(make_config(IndentStyle::space, 4, 60, 3)));
  }
  {
    // A parent directory is never read for settings.
    TempDir dir;
    dir.write(".druxrc", "line_width = 50\n");
    std::filesystem::create_directory(dir.path() / "child");
    // The child has no files of its own, so it gets the defaults with the compiled-in schemas even
    // though its parent has a .druxrc.
    EXPECT_EQ(Config::discover(dir.path() / "child"), layered(Config{}));
  }
}

// used names the file whose settings apply. pyproject_hidden is set when a used .druxrc shadows a
// pyproject.toml that has a tool.drux key. A pyproject.toml that fails to parse hides nothing,
// since its tool.drux cannot be seen. Key paths from pyproject.toml start with "tool.drux", and
// skipped pairs each passed-over file with its reason.
TEST(ConfigDiscovery, NotesWhatTheUserWroteAndIsNotUsed) {
  struct Case {
    int line;
    std::optional<const char*> druxrc;
    std::optional<const char*> pyproject;
    ConfigNotes expected;
  };
  auto notes = [](std::string used, std::vector<std::string> unlowered, bool hidden) {
    ConfigNotes expected;
    expected.used = std::move(used);
    expected.unlowered_schema_keys = std::move(unlowered);
    expected.pyproject_hidden = hidden;
    return expected;
  };
  const char* tool_drux = "[tool.drux]\nindent_width = 2\n";
  const Case cases[] = {
      {__LINE__, "", tool_drux, notes(".druxrc", {}, true)},
      // Any tool.drux entry is hidden, even one that would not be usable.
      {__LINE__, "", "tool = { drux = 5 }", notes(".druxrc", {}, true)},
      {__LINE__, "", "[project]\nname = 'x'\n", notes(".druxrc", {}, false)},
      {__LINE__, "", "[tool.drux]\nindent_width = 2\n[x\n", notes(".druxrc", {}, false)},
      {__LINE__, "[function_schemas.Mine]", tool_drux, notes(".druxrc", {"function_schemas.Mine"}, true)},
      {__LINE__, std::nullopt, "[tool.drux.function_schemas.Mine]",
       notes("pyproject.toml", {"tool.drux.function_schemas.Mine"}, false)},
      {__LINE__, std::nullopt, "[tool]\ndrux = ['tab', 3, 80, 3, { Mine = {} }]",
       notes("pyproject.toml", {"tool.drux[4].Mine"}, false)},
      // A source that is skipped says nothing of its names.
      {__LINE__, "line_width = -1\n[function_schemas.Mine]", std::nullopt,
       [] {
         ConfigNotes skipped;
         skipped.skipped.push_back({".druxrc", "line_width must be an integer of 0 or more"});
         return skipped;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    TempDir dir;
    if (c.druxrc) dir.write(".druxrc", *c.druxrc);
    if (c.pyproject) dir.write("pyproject.toml", *c.pyproject);
    // The table names files bare; they become full paths under the directory before comparing. An
    // empty used stays empty, meaning no file was used.
    ConfigNotes expected = c.expected;
    for (SkippedConfigFile& file : expected.skipped) file.path = dir.file(file.path);
    if (!expected.used.empty()) expected.used = dir.file(expected.used);
    EXPECT_EQ(discover_config(dir.path()).notes, expected);
  }
}

TEST(ConfigDiscovery, SkipsALinkThatLeadsNowhere) {
  // The .druxrc link points at a missing target and fails with ENOENT. The pyproject.toml link
  // points at itself and fails with ELOOP. Both land in skipped in that order, and nothing is
  // used.
  TempDir dir;
  std::filesystem::create_symlink("missing", dir.path() / ".druxrc");
  std::filesystem::create_symlink("pyproject.toml", dir.path() / "pyproject.toml");
  ConfigNotes expected;
  expected.skipped = {{dir.file(".druxrc"), IoError{ENOENT}}, {dir.file("pyproject.toml"), IoError{ELOOP}}};
  EXPECT_EQ(discover_config(dir.path()).notes, expected);
}

// From "a/b", the nearest parent file that would count is named. Any .druxrc counts, even one with
// a refused value. A pyproject.toml counts only if it parses and has a tool.drux key, even one
// spelled with a TOML Unicode escape. A parent pyproject.toml without tool.drux, or broken, is
// passed, and the search goes on upward. In one directory, .druxrc is preferred.
TEST(ConfigDiscovery, NamesTheNearestParentConfiguration) {
  // Each layout below a fresh directory, and the file named for a run in "a/b",
  // relative to it; the nearest lies inside the fresh directory, so nothing above it
  // matters.
  struct Case {
    int line;
    std::vector<std::pair<const char*, const char*>> files;
    const char* named;
  };
  const char* tool_drux = "[tool.drux]\n";
  const char* no_drux = "[project]\nname = 'x'\n";
  const Case cases[] = {
      {__LINE__, {{".druxrc", ""}}, "../../.druxrc"},
      {__LINE__, {{".druxrc", ""}, {"a/pyproject.toml", tool_drux}}, "../pyproject.toml"},
      {__LINE__, {{".druxrc", ""}, {"a/pyproject.toml", no_drux}}, "../../.druxrc"},
      {__LINE__, {{".druxrc", ""}, {"a/pyproject.toml", "[tool.drux\n"}}, "../../.druxrc"},
      {__LINE__, {{".druxrc", ""}, {"a/pyproject.toml", "[tool.\"dr\\u0075x\"]\n"}}, "../pyproject.toml"},
      {__LINE__, {{".druxrc", ""}, {"a/pyproject.toml", "[tool.\"dr\\U00000075x\"]\n"}}, "../pyproject.toml"},
      {__LINE__, {{"pyproject.toml", tool_drux}, {"a/.druxrc", "line_width = -1\n"}}, "../.druxrc"},
      {__LINE__, {{".druxrc", ""}, {"pyproject.toml", tool_drux}}, "../../.druxrc"},
      // A pyproject.toml without tool.drux in the current directory gives the defaults.
      {__LINE__, {{".druxrc", ""}, {"a/b/pyproject.toml", no_drux}}, "../../.druxrc"},
      // Anything that is used or skipped here ends the search before it starts.
      {__LINE__, {{".druxrc", ""}, {"a/b/.druxrc", ""}}, ""},
      {__LINE__, {{".druxrc", ""}, {"a/b/pyproject.toml", tool_drux}}, ""},
      {__LINE__, {{".druxrc", ""}, {"a/b/.druxrc", "x = "}}, ""},
      {__LINE__, {{".druxrc", ""}, {"a/b/pyproject.toml", "[tool.drux\n"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "a" / "b");
    for (const auto& [name, text] : c.files) dir.write(name, text);
    const std::filesystem::path here = dir.path() / "a" / "b";
    DiscoveredConfig discovered = discover_config(here);
    // The expected path is "here" joined with the relative name, so it keeps its ".." parts. An
    // empty name means no parent was named.
    EXPECT_EQ(discovered.notes.parent_config, *c.named == '\0' ? "" : (here / c.named).string());
    // It is only named: the settings stay those of the current directory.
    if (*c.named != '\0') {
      // Naming a parent never changes the settings: "a/b" has none of its own, so the defaults
      // apply.
      EXPECT_EQ(discovered.config, layered(Config{}));
    }
  }
}

TEST(ConfigDiscovery, AParentIsProbedWithoutWaitingOrReadingMuch) {
  // Any entry called .druxrc counts, and is never opened: a FIFO would block a read.
  // A pyproject.toml that is not a regular file of at most 16 MiB does not count.
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "a" / "b" / "c");
  dir.write("pyproject.toml", "[tool.drux]\n");
  // A FIFO named pyproject.toml is not a regular file, so it does not count.
  ASSERT_EQ(::mkfifo(dir.file("a/b/pyproject.toml").c_str(), 0600), 0);
  dir.write("a/pyproject.toml", "[tool.drux]\n");
  // One byte past kMaxConfigFileSize; its size alone keeps it from counting, so the top
  // pyproject.toml is named.
  std::filesystem::resize_file(dir.path() / "a" / "pyproject.toml", kMaxConfigFileSize + 1);
  const std::filesystem::path here = dir.path() / "a" / "b" / "c";
  EXPECT_EQ(discover_config(here).notes.parent_config, (here / "../../../pyproject.toml").string());
  // A FIFO .druxrc in "a" counts without being opened, so the probe does not block.
  ASSERT_EQ(::mkfifo(dir.file("a/.druxrc").c_str(), 0600), 0);
  EXPECT_EQ(discover_config(here).notes.parent_config, (here / "../../.druxrc").string());
  std::filesystem::remove(dir.path() / "a" / ".druxrc");
  // "a/.druxrc" points at "a/a", which does not exist. "a/b/.druxrc" points at itself. Both still
  // count as entries, so the nearest one, in "a/b", is named.
  std::filesystem::create_symlink("a", dir.path() / "a" / ".druxrc");
  std::filesystem::create_symlink(".druxrc", dir.path() / "a" / "b" / ".druxrc");
  EXPECT_EQ(discover_config(here).notes.parent_config, (here / "../.druxrc").string());
}

// A .druxrc that nests too deep, or is not valid TOML, is passed over and pyproject.toml's
// indent_width 2 applies. A bare Cyrillic value and a bare non-ASCII key are both invalid TOML.
// The 5000-, 99 999- and 499 999-level documents must end without crashing or hanging.
TEST(ConfigDiscovery, DeeplyNestedOrUnreadableTextIsPassedOver) {
  // Each document is passed over like text that is not TOML, so the settings of
  // pyproject.toml win; none may crash or hang the discovery.
  const std::pair<int, std::string> cases[] = {
      {__LINE__, "line_width = 20\n[function_schemas.f" + repeated(".modes.m", 5000) + "]\n"},
      {__LINE__, "line_width = 20\n[a" + repeated(".a", 99'999) + "]\n"},
      {__LINE__, "line_width = 20\n[a" + repeated(".a", 499'999) + "]\n"},
      {__LINE__, "line_width = 20\nx = { k" + repeated(".k", 299) + " = 1 }\n"},
      // One level past the bound, reached through a table header and dotted keys.
      {__LINE__, "line_width = 20\n[a" + repeated(".a", 99) + "]\nb" + repeated(".b", 28) + " = {}\n"},
      {__LINE__, "line_width = 20\na = \xD0\x80\n"},
      {__LINE__, "line_width = 20\n\xC3\xBC = 1\n"},
  };
  for (const auto& [line, druxrc] : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << line);
    TempDir dir;
    dir.write(".druxrc", druxrc);
    dir.write("pyproject.toml", "[tool.drux]\nindent_width = 2\n");
    // line_width stays at 100, so the 20 from .druxrc was not used.
    EXPECT_EQ(Config::discover(dir.path()), layered(make_config(IndentStyle::space, 2, 100, 3)));
  }
  {
    // At the bound the document is still read.
    TempDir dir;
    // This document has one dotted key fewer after the header than the refused bound case, so it
    // is read and line_width 20 applies.
    dir.write(".druxrc", "line_width = 20\n[a" + repeated(".a", 99) + "]\nb" + repeated(".b", 27) + " = {}\n");
    EXPECT_EQ(Config::discover(dir.path()), layered(make_config(IndentStyle::space, 4, 20, 3)));
  }
}

TEST(ConfigDiscovery, UserSchemasReplaceWholeEntriesByExactName) {
  TempDir dir;
  // "install" replaces any compiled-in entry of that name, and "Install" is a separate entry of
  // its own.
  dir.write(".druxrc", "[function_schemas.install]\noptions = ['ONLY']\n[function_schemas.Install]\n");
  Config config = Config::discover(dir.path());
  FunctionSchema only;
  only.options = {"ONLY"};
  const SchemaMap builtin = builtin_schemas();
  // "Install" is always a new entry, and "install" is new only if the compiled-in table lacks it;
  // so the table grows by one or by two.
  EXPECT_EQ(config.function_schemas.schemas.size(), builtin.size() + (builtin.contains("install") ? 1 : 2));
  // Lookup by "INSTALL" finds the lower-case "install" entry, not "Install".
  ASSERT_NE(config.function_schemas.get("INSTALL"), nullptr);
  EXPECT_EQ(*config.function_schemas.get("INSTALL"), only);
  EXPECT_EQ(config.function_schemas.schemas.at("Install"), FunctionSchema{});
  for (const auto& [name, schema] : builtin) {
    if (name == "install") continue;
    EXPECT_EQ(config.function_schemas.schemas.at(name), schema) << name;
  }
}

// With no argument, discover uses the current directory. The test changes it and restores it
// before the assertion, so a failed expectation does not leave the process in the temporary
// directory.
TEST(ConfigDiscovery, UsesTheCurrentDirectory) {
  TempDir dir;
  dir.write(".druxrc", "indent_style = 'tab'\n");
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Config config = Config::discover();
  std::filesystem::current_path(previous);
  EXPECT_EQ(config, layered(make_config(IndentStyle::tab, 4, 100, 3)));
}

}  // namespace
}  // namespace drux
