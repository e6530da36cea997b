#include "main/format_run.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analyzer/analyzer.hpp"
#include "config/config.hpp"
#include "cst/command_node.hpp"
#include "formatter/formatter.hpp"
#include "io/file_io.hpp"
#include "main/check_report.hpp"
#include "main/git_discovery.hpp"
#include "main/messages.hpp"
#include "main/signal_cleanup.hpp"
#include "main/subcommands.hpp"
#include "parser/parser.hpp"

namespace drux {
namespace {

/// Formats, checks or writes back one FILE, from the text that the scan phase read
/// (`read`, consumed). False when anything about it failed. A FILE whose last command
/// is not closed is only reported. When the FILE is written, `rewritten` receives the
/// text and identity that it has now.
bool format_one(const std::string& path, FileSnapshot read, const FormatArgs& args, const Config& config,
                const SchemaRegistry& registry, std::optional<FileSnapshot>& rewritten) {
  SyntaxTree tree = parse_text(std::move(read.text));
  std::string_view text = tree.text();
  // Closing the command would rewrite the file into other CMake: every later line
  // would become its argument. Such a file is reported and left as it is.
  if (std::optional<CommandNode> unclosed = unclosed_command(tree.root())) {
    std::uint32_t start = unclosed->syntax().range().start;
    write_out(stderr, messages::unclosed_command(path, line_at(text, start)));
    return false;
  }
  std::string formatted = format_tree(tree.root(), registry, config);

  bool ok = true;
  if (args.no_scan) {
    std::string report = missing_schema_report(path, tree.root(), registry, config.line_width);
    write_out(stderr, report);
    if (!report.empty()) ok = false;
  }
  if (args.check) {
    if (formatted != text) {
      write_out(stderr, check_report(path, text, formatted));
      ok = false;
    }
  } else if (args.in_place) {
    if (formatted != text) {
      auto written = rewrite_file(path, read.identity, formatted);
      if (!written) {
        const IoError& error = written.error();
        if (error.kind == IoError::Kind::changed)
          write_out(stderr, messages::changed_while_formatting(path));
        else if (error.kind == IoError::Kind::locked)
          write_out(stderr, messages::locked_by_another_process(path));
        else
          write_out(stderr, messages::write_failure(path, error));
        ok = false;
      } else {
        rewritten = FileSnapshot{std::move(formatted), *written};
      }
    }
  } else {
    write_out(stdout, formatted);
    // Keeps the formatted text ahead of later messages when both streams share a file.
    std::fflush(stdout);
  }
  return ok;
}

/// The files that more than one FILE names (by one path or by several), with what
/// this run last wrote into each. A later FILE of such a file is formatted from
/// that, not from the text that the scan phase read before the file was rewritten,
/// so naming a file twice does not find it changed by drux itself.
class RewrittenFiles {
 public:
  explicit RewrittenFiles(const std::vector<FileSnapshot>& snapshots) {
    for (const FileSnapshot& snapshot : snapshots)
      if (snapshot.identity.regular) ++uses_[key_of(snapshot.identity)];
  }

  /// `read`, or what a rewrite of its file made of it earlier in the run.
  FileSnapshot current(FileSnapshot read) {
    if (!read.identity.regular) return read;
    Key key = key_of(read.identity);
    auto uses = uses_.find(key);
    if (--uses->second == 0) uses_.erase(uses);
    auto written = written_.find(key);
    if (written == written_.end()) return read;
    if (uses_.contains(key)) return written->second;
    FileSnapshot last = std::move(written->second);
    written_.erase(written);
    return last;
  }

  /// Keeps what a rewrite of the file read as `read_as` left in it, while a later
  /// FILE still names that file.
  void record(const FileIdentity& read_as, FileSnapshot now) {
    Key key = key_of(read_as);
    if (uses_.contains(key)) written_.insert_or_assign(key, std::move(now));
  }

 private:
  using Key = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::int64_t, std::int64_t>;
  static Key key_of(const FileIdentity& identity) {
    return {identity.device, identity.inode, identity.size, identity.modified_ns, identity.changed_ns};
  }

  /// How many FILEs not yet formatted were read from each file.
  std::map<Key, std::size_t> uses_;
  std::map<Key, FileSnapshot> written_;
};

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
    if (!reported && length <= line_width) continue;
    report += messages::missing_schema(path, name->text());
  }
  return report;
}

int run_format(const FormatArgs& args) {
  Config config = Config::discover();

  std::vector<std::string> paths = args.scan_only;
  if (args.discover == DiscoverSource::git) {
    auto found = discover_git_cmake_files();
    if (!found) {
      write_out(stderr, messages::discovery_failure(found.error().message));
      return 1;
    }
    DiscoveredFiles& discovered = *found;
    for (const std::string& name : discovered.not_utf8) write_out(stderr, messages::discovered_name_not_utf8(name));
    paths.insert(paths.end(), std::make_move_iterator(discovered.paths.begin()),
                 std::make_move_iterator(discovered.paths.end()));
  }
  paths.insert(paths.end(), args.files.begin(), args.files.end());

  std::vector<AnalysisResult> results;
  // Each FILE is read once: the text that is scanned is the text that is formatted.
  std::vector<FileSnapshot> snapshots;
  // An unreadable file stops the run before anything is formatted.
  if (!scan_files(paths, results, paths.size() - args.files.size(), snapshots)) return 1;

  if (args.files.empty()) return 0;

  // Compiled-in and configured schemas win over scanned ones of the same name. The
  // configured table is moved out: formatting reads only the layout settings.
  SchemaRegistry registry =
      SchemaRegistry::merge(results_to_registry(std::move(results)), std::move(config.function_schemas));

  if (args.in_place) install_signal_cleanup();
  RewrittenFiles rewritten_files(snapshots);
  bool ok = true;
  for (std::size_t i = 0; i < args.files.size(); ++i) {
    FileIdentity read_as = snapshots[i].identity;
    FileSnapshot snapshot = rewritten_files.current(std::move(snapshots[i]));
    std::optional<FileSnapshot> rewritten;
    if (!format_one(args.files[i], std::move(snapshot), args, config, registry, rewritten)) ok = false;
    if (rewritten) rewritten_files.record(read_as, std::move(*rewritten));
  }
  return ok ? 0 : 1;
}

}  // namespace drux
