// Walks the folders under tests/format. Each holds `input.cmake` and `expected.cmake`,
// and optionally:
//   settings       key=value lines: indent_style (space|tab), indent_width, line_width,
//                  source_vertical_list_threshold, builtin_schemas (true|false: start
//                  from the compiled-in table); blank lines and lines starting with
//                  "#" are skipped
//   schemas.toml   a table of command schemas, keyed by command name; laid over the
//                  compiled-in table when builtin_schemas is true
//   token_changes  the reason why the output's tokens differ from the input's (a
//                  comment moved)
// Every case formats input.cmake as the driver does, pass after pass until a pass
// keeps its input, and checks the result against expected.cmake; it checks that the
// output has the input's arguments, comments and parentheses in the same order, and
// that one pass over expected.cmake leaves it unchanged (over its LF twin when its
// every line feed follows a carriage return, as a pass reads it). Each case whose
// input is not already read as an LF twin also runs with a carriage return put before
// every line feed of both files: the converted input gives the converted expected
// text.
//
// Each folder is the test FormatterGolden.<folder>, and its CR LF form the test
// FormatterGoldenCrLf.<folder>. A difference is reported with the line of
// expected.cmake where it starts. With DRUX_UPDATE_EXPECTED=1 a case whose
// output differs rewrites its expected.cmake instead (see case_folders.hpp); the
// other checks then run against the new file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "builtin_schemas/builtin_schemas.hpp"
#include "case_folders.hpp"
#include "format_text.hpp"
#include "format_tokens.hpp"
#include "formatter/formatter.hpp"
#include "formatter/line_ends.hpp"
#include "parser/parser.hpp"
#include "schema/schema_reader.hpp"

namespace drux {
namespace {

namespace fs = std::filesystem;

struct CaseSettings {
  LayoutSettings format;
  SchemaRegistry registry;
};

CaseSettings read_settings(const fs::path& dir) {
  CaseSettings settings;
  if (fs::exists(dir / "settings")) {
    std::istringstream lines(testing::read_file(dir / "settings"));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty() || line.front() == '#') continue;
      std::size_t eq = line.find('=');
      if (eq == std::string::npos) {
        ADD_FAILURE() << "settings line without '=': " << line;
        continue;
      }
      std::string key = line.substr(0, eq);
      std::string value = line.substr(eq + 1);
      LayoutSettings& f = settings.format;
      if (key == "indent_style") {
        f.indent_style = value == "tab" ? IndentStyle::tab : IndentStyle::space;
      } else if (key == "indent_width") {
        f.indent_width = std::stoull(value);
      } else if (key == "line_width") {
        f.line_width = std::stoull(value);
      } else if (key == "source_vertical_list_threshold") {
        f.source_vertical_list_threshold = std::stoll(value);
      } else if (key == "builtin_schemas") {
        if (value == "true") {
          settings.registry.schemas = builtin_schemas();
        } else if (value != "false") {
          ADD_FAILURE() << "builtin_schemas is neither true nor false: " << value;
        }
      } else {
        ADD_FAILURE() << "unknown settings key: " << key;
      }
    }
  }
  if (fs::exists(dir / "schemas.toml")) {
    try {
      toml::table document = toml::parse_file((dir / "schemas.toml").string());
      if (std::optional<SchemaRegistry> registry = deserialize_schema_registry(document)) {
        settings.registry = SchemaRegistry::merge(std::move(settings.registry), std::move(*registry));
      } else {
        ADD_FAILURE() << "schemas.toml does not hold command schemas";
      }
    } catch (const toml::parse_error& error) {
      ADD_FAILURE() << "schemas.toml is not valid TOML: " << error.description();
    }
  }
  return settings;
}

/// Formats the case in `dir` and checks the output, its tokens and its stability.
void run_case(const fs::path& dir) {
  ASSERT_TRUE(fs::exists(dir / "input.cmake") && fs::exists(dir / "expected.cmake"))
      << "input.cmake or expected.cmake missing";
  std::string input = testing::read_file(dir / "input.cmake");
  CaseSettings settings = read_settings(dir);

  std::string output = testing::format_text_to_fixed_point(input, settings.format, settings.registry);
  testing::expect_file(dir / "expected.cmake", output, "the formatted input differs from expected.cmake");
  std::string expected = testing::read_file(dir / "expected.cmake");

  testing::Tokens before = testing::tokens_of(parse_text(input));
  testing::Tokens after = testing::tokens_of(parse_text(output));
  if (fs::exists(dir / "token_changes")) {
    EXPECT_NE(before.all, after.all) << "marked token_changes, but the tokens are unchanged";
    EXPECT_EQ(before.others, after.others) << "the arguments or parentheses changed";
    std::sort(before.comments.begin(), before.comments.end());
    std::sort(after.comments.begin(), after.comments.end());
    EXPECT_EQ(before.comments, after.comments);
  } else {
    EXPECT_EQ(before.all, after.all) << "the arguments, comments or parentheses changed";
  }

  testing::expect_text_of_file(dir / "expected.cmake", expected,
                               testing::format_text_as_file(expected, settings.format, settings.registry),
                               "one pass over the expected output changed it");
}

/// Formats the input of the case in `dir` with a carriage return before every line
/// feed, and checks the result against the expected text converted alike.
void run_crlf_case(const fs::path& dir) {
  std::string input = testing::with_crlf(testing::read_file(dir / "input.cmake"));
  std::string expected = testing::with_crlf(testing::read_file(dir / "expected.cmake"));
  ASSERT_NE(input.find('\n'), std::string::npos) << "the input has no line feed";
  CaseSettings settings = read_settings(dir);
  testing::expect_text_of_file(dir / "expected.cmake", expected,
                               testing::format_text_to_fixed_point(input, settings.format, settings.registry),
                               "the input with CR LF line ends does not give the expected text with CR LF line ends");
}

[[maybe_unused]] const bool registered = [] {
  fs::path root = fs::path(DRUX_TEST_DATA_DIR) / "format";
  std::vector<std::string> cases;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error))
    if (entry.is_directory()) cases.push_back(entry.path().filename().string());
  std::sort(cases.begin(), cases.end());
  testing::register_folder_cases("FormatterGolden", root, cases, run_case);
  // A CR LF input is its own CR LF form's twin, which is formatted as it stands.
  std::vector<std::string> lf_cases;
  std::copy_if(cases.begin(), cases.end(), std::back_inserter(lf_cases), [&](const std::string& name) {
    return !every_line_feed_after_carriage_return(testing::read_file(root / name / "input.cmake"));
  });
  return testing::register_folder_cases("FormatterGoldenCrLf", root, lf_cases, run_crlf_case);
}();

}  // namespace
}  // namespace drux
