/*
 * Tests parse_command_line, which takes the whole argument vector with the program path first and
 * returns either a parsed subcommand record or a CliExit holding an exit status and the text meant
 * for standard output and standard error. The first table checks accepted command lines against
 * hand-built records. The second checks the lines that end parsing: the status, which stream got
 * the text, and that the other stream stayed empty. argv_of adds the program path, so each case
 * lists only the arguments after it.
 */
#include "main/cli.hpp"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace drux {
namespace {

// Puts a fixed program path in front as argv[0]. parse_command_line takes the program name for its
// usage lines from the first element, as the last test shows, and parses only the elements after
// it.
std::vector<std::string> argv_of(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/local/bin/drux");
  return args;
}

// One accepted command line: the source line for the trace, the arguments after the program path,
// and the record that result->subcommand must equal.
struct AcceptedCase {
  int line;
  std::vector<std::string> args;
  // One of ParseArgs, FormatArgs or ScanArgs, as the cases build them, compared as a whole with
  // ==.
  CliCommand expected;
};

TEST(CommandLine, ParsesValuesIntoTheRecord) {
  // Fields that are not set keep their defaults, so each record states only what its command line
  // sets.
  FormatArgs with_scan_only;
  with_scan_only.files = {"a.cmake"};
  with_scan_only.scan_only = {"b.cmake", "c.cmake"};
  FormatArgs scan_only_twice;
  scan_only_twice.scan_only = {"b.cmake", "c.cmake"};
  // A spaced --scan-only goes on taking values until the next option. So in "a --scan-only b c
  // --check d", b and c are scan-only while a and d are files.
  FormatArgs interleaved;
  interleaved.files = {"a", "d"};
  interleaved.scan_only = {"b", "c"};
  interleaved.check = true;
  interleaved.no_scan = true;
  // Reached by two spellings: short -i with a spaced --discover, and long --in-place with an
  // attached --discover=git.
  FormatArgs in_place_discover;
  in_place_discover.files = {"x"};
  in_place_discover.in_place = true;
  in_place_discover.discover = DiscoverSource::git;
  // After "--" every argument is a file, even one that looks like an option, so check stays false.
  FormatArgs after_separator;
  after_separator.files = {"-x", "--check"};
  after_separator.scan_only = {"a"};
  FormatArgs attached;
  attached.files = {"a.cmake"};
  attached.scan_only = {"defs.cmake"};
  // "--scan-only=a" takes only a, so b is a file. The spaced "--scan-only c d" takes both c and d.
  // "--scan-only=e" takes e, and "--" makes f a file.
  FormatArgs attached_and_spaced;
  attached_and_spaced.files = {"b", "f"};
  attached_and_spaced.scan_only = {"a", "c", "d", "e"};

  const AcceptedCase cases[] = {
      {__LINE__, {"parse", "CMakeLists.txt"}, ParseArgs{"CMakeLists.txt"}},
      // A subcommand name in a value's place is a value.
      {__LINE__, {"parse", "format"}, ParseArgs{"format"}},
      {__LINE__, {"format"}, FormatArgs{}},
      {__LINE__, {"format", "a.cmake", "--scan-only", "b.cmake", "c.cmake"}, with_scan_only},
      {__LINE__, {"format", "--scan-only", "b.cmake", "--scan-only", "c.cmake"}, scan_only_twice},
      {__LINE__, {"format", "a", "--scan-only", "b", "c", "--check", "d", "--no-scan"}, interleaved},
      {__LINE__, {"format", "-i", "--discover", "git", "x"}, in_place_discover},
      {__LINE__, {"format", "x", "--in-place", "--discover=git"}, in_place_discover},
      {__LINE__, {"format", "--scan-only", "a", "--", "-x", "--check"}, after_separator},
      {__LINE__, {"parse", "--", "-x"}, ParseArgs{"-x"}},
      // A value attached with "=" is the whole occurrence; the spaced form goes on
      // taking the arguments that follow it.
      {__LINE__, {"format", "--scan-only=defs.cmake", "a.cmake"}, attached},
      {__LINE__,
       {"format", "--scan-only=a", "b", "--scan-only", "c", "d", "--scan-only=e", "--", "f"},
       attached_and_spaced},
      {__LINE__, {"scan"}, ScanArgs{}},
      {__LINE__, {"scan", "a", "--", "--write=1", "--write"}, ScanArgs{{"a", "--write=1", "--write"}, false}},
      {__LINE__, {"scan", "a.cmake", "--write", "b.cmake"}, ScanArgs{{"a.cmake", "b.cmake"}, true}},
      {__LINE__, {"parse", "caf\xC3\xA9.cmake"}, ParseArgs{"caf\xC3\xA9.cmake"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    auto result = parse_command_line(argv_of(c.args));
    // A rejection is reported with its status and error text, and the loop moves on so the other
    // cases still run.
    if (!result) {
      ADD_FAILURE() << "rejected with status " << result.error().status << ": " << result.error().err;
      continue;
    }
    EXPECT_TRUE(result->subcommand == c.expected);
  }
}

// One command line that ends parsing without a record: 0 for help and version, 2 for the bare call
// and for usage errors.
struct EndCase {
  int line;
  std::vector<std::string> args;
  int status;
  /// Text that must appear on the stream that the case writes to.
  std::string expected_part;
};

// When several help, version or usage-error triggers appear, the first one met decides. "-V"
// before "--help" prints the version. "-h" before an unknown subcommand prints top-level help. A
// bad option before "-h" is a usage error.
TEST(CommandLine, EndsWithHelpVersionOrUsageError) {
  const EndCase cases[] = {
      {__LINE__, {}, 2, "Usage: drux [OPTIONS] SUBCOMMAND"},
      {__LINE__, {"--help"}, 0, "Usage: drux [OPTIONS] SUBCOMMAND"},
      {__LINE__, {"-h"}, 0, "Usage: drux [OPTIONS] SUBCOMMAND"},
      {__LINE__, {"help"}, 0, "Usage: drux [OPTIONS] SUBCOMMAND"},
      {__LINE__, {"help", "format"}, 0, "Usage: drux format [OPTIONS] [FILE...]"},
      {__LINE__, {"scan", "--help"}, 0, "Usage: drux scan [OPTIONS] [FILE...]"},
      {__LINE__, {"--version"}, 0, "drux 0.2.1\n"},
      {__LINE__, {"-V"}, 0, "drux 0.2.1\n"},
      {__LINE__, {"format", "--version"}, 2, "--version"},
      {__LINE__, {"scan", "-V"}, 2, "-V"},
      {__LINE__, {"parse"}, 2, "FILE is required"},
      {__LINE__, {"parse", "a", "b"}, 2, "not expected: b"},
      {__LINE__, {"parse", "a", "a"}, 2, "not expected: a"},
      {__LINE__, {"parse", "a", "--", "b"}, 2, "not expected: b"},
      {__LINE__, {"bogus"}, 2, "unrecognized subcommand 'bogus'"},
      {__LINE__, {"help", "bogus"}, 2, "unrecognized subcommand 'bogus'"},
      {__LINE__, {"format", "--bogus"}, 2, "--bogus"},
      {__LINE__, {"format", "-i", "--check", "x"}, 2, "excludes"},
      {__LINE__, {"format", "--check", "--in-place", "x"}, 2, "excludes"},
      {__LINE__, {"format", "--check", "--check", "x"}, 2, "--check"},
      {__LINE__, {"format", "-ii"}, 2, "--in-place"},
      {__LINE__, {"format", "--no-scan", "--no-scan"}, 2, "--no-scan"},
      {__LINE__, {"scan", "--write", "--write"}, 2, "--write"},
      {__LINE__, {"format", "--check=true"}, 2, "takes no value"},
      {__LINE__, {"format", "--discover", "git", "--discover", "git"}, 2, "--discover"},
      {__LINE__, {"format", "--discover"}, 2, "--discover"},
      {__LINE__, {"format", "--scan-only"}, 2, "--scan-only"},
      {__LINE__, {"format", "--scan-only=", "a.cmake"}, 2, "a value is required for '--scan-only"},
      {__LINE__, {"format", "--discover=", "git"}, 2, "a value is required for '--discover"},
      {__LINE__, {"format", "--discover", "Git"}, 2, "possible values: git\n\n  tip: a similar value exists: 'git'"},
      {__LINE__, {"format", "--discover", "svn"}, 2, "invalid value 'svn'; possible values: git\n\nUsage"},
      // Ill-formed UTF-8: a stray continuation byte, an overlong "/", a surrogate,
      // a code point above U+10FFFF, a sequence cut short.
      {__LINE__, {"parse", "\x80"}, 2, "invalid UTF-8"},
      {__LINE__, {"parse", "\xC0\xAF"}, 2, "invalid UTF-8"},
      {__LINE__, {"format", "\xED\xA0\x80"}, 2, "invalid UTF-8"},
      {__LINE__, {"scan", "\xF4\x90\x80\x80"}, 2, "invalid UTF-8"},
      {__LINE__, {"format", "--scan-only", "a\xE2\x82"}, 2, "invalid UTF-8"},
      // Help, version and usage errors: the first one met decides. An argument that
      // is missing is met only at the end.
      {__LINE__, {"format", "--bogus", "--help"}, 2, "not expected: --bogus"},
      {__LINE__, {"parse", "a", "b", "--help"}, 2, "not expected: b"},
      {__LINE__, {"parse", "--bogus", "-h"}, 2, "not expected: --bogus"},
      {__LINE__, {"frob", "-h"}, 2, "unrecognized subcommand 'frob'"},
      {__LINE__, {"--bogus", "--version"}, 2, "--bogus"},
      {__LINE__, {"format", "-i", "--check", "--help"}, 2, "excludes"},
      {__LINE__, {"format", "--check=true", "-h"}, 2, "takes no value"},
      {__LINE__, {"format", "\x80", "-h"}, 2, "invalid UTF-8"},
      {__LINE__, {"format", "-xh"}, 2, "not expected: -xh"},
      {__LINE__, {"-h", "format"}, 0, "Usage: drux [OPTIONS] SUBCOMMAND"},
      {__LINE__, {"-h", "frob"}, 0, "Usage: drux [OPTIONS] SUBCOMMAND"},
      {__LINE__, {"--help", "--version"}, 0, "Usage: drux [OPTIONS] SUBCOMMAND"},
      {__LINE__, {"-V", "--help"}, 0, "drux 0.2.1\n"},
      {__LINE__, {"-V", "format", "--bogus"}, 0, "drux 0.2.1\n"},
      {__LINE__, {"parse", "--help"}, 0, "Usage: drux parse [OPTIONS] FILE"},
      {__LINE__, {"parse", "-h", "a", "b"}, 0, "Usage: drux parse [OPTIONS] FILE"},
      {__LINE__, {"format", "--help", "--bogus", "\x80"}, 0, "Usage: drux format [OPTIONS] [FILE...]"},
      {__LINE__, {"format", "-ih"}, 0, "Usage: drux format [OPTIONS] [FILE...]"},
      {__LINE__, {"format", "--scan-only=a", "-h"}, 0, "Usage: drux format [OPTIONS] [FILE...]"},
      // An option's value and the FILEs after "--" are never help.
      {__LINE__, {"format", "--discover", "--help"}, 2, "invalid value '--help'"},
      {__LINE__, {"format", "--scan-only", "-h"}, 2, "a value is required for '--scan-only"},
      {__LINE__, {"parse", "a", "--", "-h"}, 2, "not expected: -h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    auto result = parse_command_line(argv_of(c.args));
    // Every case must end parsing. Because ASSERT_FALSE sits inside the loop, a case that is
    // accepted stops the whole test, not only that case.
    ASSERT_FALSE(result.has_value());
    const CliExit* exit = &result.error();
    EXPECT_EQ(exit->status, c.status);
    // Help and version go to standard output; the bare call and usage errors to
    // standard error, with a usage line.
    const std::string& written = c.status == 0 ? exit->out : exit->err;
    const std::string& silent = c.status == 0 ? exit->err : exit->out;
    EXPECT_NE(written.find(c.expected_part), std::string::npos) << written;
    EXPECT_EQ(silent, "");
    // The bare call with no arguments also has status 2 but is left out of this check. Only the
    // usage text checked above is required of it.
    if (c.status == 2 && !c.args.empty()) {
      EXPECT_TRUE(written.starts_with("error: ")) << written;
      EXPECT_NE(written.find("\nUsage: drux"), std::string::npos) << written;
    }
  }
}

TEST(CommandLine, UsageLinesNameTheProgramAsInvoked) {
  // A braced list is passed instead of argv_of so that this case picks argv[0]. Only its last path
  // component, "my-drux", appears in the usage line.
  auto result = parse_command_line({"./bin/my-drux", "parse"});
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().err.find("Usage: my-drux parse [OPTIONS] FILE\n"), std::string::npos);
}

}  // namespace
}  // namespace drux
