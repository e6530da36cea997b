/*
 * Formats each FILE of a `format` run against a schema registry built from scanning every named
 * file. `run_format` loads the config, gathers paths from `--scan-only`, git discovery and the
 * FILEs, and scans them all; an unreadable one ends the run with status 1. It then hands each FILE
 * to `format_one`, which reads, parses and formats it with the config's layout settings. The
 * result is diffed to stderr under `--check`, written back under `-i` or printed to stdout.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "analyzer/analyzer.hpp"
#include "config/config.hpp"
#include "cst/command_node.hpp"
#include "formatter/formatter.hpp"
#include "main/check_report.hpp"
#include "main/commands.hpp"
#include "config/file_io.hpp"
#include "main/format_run.hpp"
#include "main/git_discovery.hpp"
#include "main/messages.hpp"
#include "parser/parser.hpp"

namespace drux {
namespace {

/// Formats, checks or writes back one FILE. False when anything about it failed.
bool format_one(const std::string& path, const FormatArgs& args, const Config& config,
                const SchemaRegistry& registry) {
  // A read failure ends only this FILE; the loop in `run_format` goes on to the next.
  auto read = read_text_file(path);
  if (auto* error = std::get_if<IoError>(&read)) {
    write_out(stderr, messages::read_failure(path, *error));
    return false;
  }
  SyntaxTree tree = parse_text(std::move(std::get<std::string>(read)));
  // `text` views the tree's own text, so the tree must stay alive while `text` is compared and
  // diffed below.
  std::string_view text = tree.text();
  Formatter formatter;
  formatter.registry = &registry;
  formatter.indent_width = config.indent_width;
  formatter.line_width = config.line_width;
  formatter.source_vertical_list_threshold = config.source_vertical_list_threshold;
  formatter.indent_style = config.indent_style;
  std::string formatted = std::move(formatter).format(tree.root());

  bool ok = true;
  // The `--no-scan` report is printed whichever output mode follows, and any report marks the FILE
  // failed.
  if (args.no_scan) {
    std::string report = missing_schema_report(path, tree.root(), registry, config.line_width);
    write_out(stderr, report);
    if (!report.empty()) ok = false;
  }
  // `--check` is tested before `-i`, so it decides the mode when both are set.
  if (args.check) {
    if (formatted != text) {
      write_out(stderr, check_report(path, text, formatted));
      ok = false;
    }
  } else if (args.in_place) {
    // An unchanged file is never rewritten.
    if (formatted != text) {
      if (auto error = write_file_atomically(path, formatted)) {
        write_out(stderr, messages::write_failure(path, *error));
        ok = false;
      }
    }
  } else {
    write_out(stdout, formatted);
    // Keeps the formatted text ahead of later messages when both streams share a file.
    std::fflush(stdout);
  }
  return ok;
}

}  // namespace

std::string missing_schema_report(std::string_view path, SyntaxNode root, const SchemaRegistry& registry,
                                  std::uint64_t line_width) {
  std::string report;
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    SyntaxElement child = root.child(i);
    if (!child.is_node()) continue;
    auto command = CommandNode::cast(child.as_node());
    if (!command) continue;
    auto name = command->name();
    if (!name || registry.get(name->text()) != nullptr) continue;
    std::vector<SyntaxToken> args = command->args();
    bool reported = false;
    // The one-line text: name, "(", the arguments joined by single spaces, ")".
    std::uint64_t length = name->text().size() + 2;
    for (std::size_t a = 0; a < args.size(); ++a) {
      if (args[a].kind() == SyntaxKind::COMMENT) reported = true;
      length += args[a].text().size() + (a > 0 ? 1 : 0);
    }
    // A command is reported only when a comment argument is present or its one-line form is longer
    // than `line_width`. For example, `foo` with arguments `a` and `bc` gives 5 + 1 + 3 = 9, which
    // is reported at width 8.
    if (!reported && length <= line_width) continue;
    report += messages::missing_schema(path, name->text());
  }
  return report;
}

int run_format(const FormatArgs& args) {
  Config config = Config::discover();

  // The FILEs are scanned too, after the `--scan-only` paths and any discovered ones.
  std::vector<std::string> paths = args.scan_only;
  if (args.discover == DiscoverSource::Git) {
    auto found = discover_git_cmake_files();
    if (auto* error = std::get_if<DiscoveryError>(&found)) {
      write_out(stderr, messages::discovery_failure(error->message));
      return 1;
    }
    auto& discovered = std::get<DiscoveredFiles>(found);
    for (const std::string& name : discovered.not_utf8) write_out(stderr, messages::discovered_name_not_utf8(name));
    paths.insert(paths.end(), std::make_move_iterator(discovered.paths.begin()),
                 std::make_move_iterator(discovered.paths.end()));
  }
  paths.insert(paths.end(), args.files.begin(), args.files.end());

  std::vector<AnalysisResult> results;
  // An unreadable file stops the run before anything is formatted.
  if (!scan_files(paths, results)) return 1;

  // With no FILE, the run only scans.
  if (args.files.empty()) return 0;

  // Compiled-in and configured schemas win over scanned ones of the same name. The
  // configured table is moved out: formatting reads only the layout settings.
  SchemaRegistry registry =
      SchemaRegistry::merge(results_to_registry(std::move(results)), std::move(config.function_schemas));

  bool ok = true;
  // Every FILE is tried even after a failure, and the run fails when any one of them did.
  for (const std::string& path : args.files) {
    if (!format_one(path, args, config, registry)) ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace drux
