#pragma once
/// The command line of drux: its definition, and the parse of the process arguments
/// into a `Cli` record or into the text and status of an early end (help, version,
/// usage error). Parsing prints nothing and ends nothing; `run_main` does that.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace CLI {
class App;
}

namespace drux {

enum class DiscoverSource { git };

struct ParseArgs {
  std::string file;
  friend bool operator==(const ParseArgs&, const ParseArgs&) = default;
};

struct FormatArgs {
  std::vector<std::string> files;
  std::vector<std::string> scan_only;
  bool in_place = false;
  bool check = false;
  bool no_scan = false;
  std::optional<DiscoverSource> discover;
  friend bool operator==(const FormatArgs&, const FormatArgs&) = default;
};

struct ScanArgs {
  std::vector<std::string> files;
  bool write = false;
  friend bool operator==(const ScanArgs&, const ScanArgs&) = default;
};

/// The chosen subcommand with its values: Parse, Format or Scan.
using CliCommand = std::variant<ParseArgs, FormatArgs, ScanArgs>;

/// The storage that the command-line definition writes parsed values into.
struct CliValues {
  ParseArgs parse;
  FormatArgs format;
  ScanArgs scan;
  std::string discover;
  std::string help_topic;
};

struct Cli {
  CliCommand subcommand;

  /// The command-line definition of drux, with `program` as the name shown in usage
  /// lines. Parsed values are written into `values`, which must outlive the result.
  static std::unique_ptr<CLI::App> command(const std::string& program, CliValues& values);
};

/// A parse of the command line that ends the process instead of running a
/// subcommand: the texts for standard output and standard error, and the status.
struct CliExit {
  int status = 0;
  std::string out;
  std::string err;
};

/// Parses the process arguments (`args[0]` is the program name as invoked): the
/// subcommand to run, or the early end that the arguments ask for instead.
Result<Cli, CliExit> parse_command_line(const std::vector<std::string>& args);

}  // namespace drux
