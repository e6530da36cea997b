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
#include "formatter/line_ends.hpp"
#include "io/file_io.hpp"
#include "main/check_report.hpp"
#include "main/git_discovery.hpp"
#include "main/messages.hpp"
#include "main/signal_cleanup.hpp"
#include "main/subcommands.hpp"
#include "parser/parser.hpp"

namespace drux {
namespace {

/// Prints the warnings and the report of a FILE, and what became of its write if it
/// was written. False when the report or the write tells of a failure.
bool report_file(const std::string& path, const std::string& warnings, const std::string& report,
                 const RewriteOutcome* written) {
  write_out(stderr, warnings);
  write_out(stderr, report);
  bool ok = report.empty();
  if (written == nullptr) return ok;
  if (!written->written) {
    const IoError& error = written->written.error();
    write_out(stderr, error.kind == IoError::Kind::changed ? messages::changed_while_formatting(path, error.saved)
                                                           : messages::rewrite_failure(path, error));
    ok = false;
  }
  for (const LeftBehind& left : written->left_behind) write_out(stderr, messages::left_behind(path, left));
  return ok && written->left_behind.empty();
}

/// Prints the formatted text of FILE `path`, or with `check` the diff from its
/// `text`. False when the check finds a difference.
bool print_or_check(const std::string& path, std::string_view text, const std::string& formatted, bool check) {
  if (check) {
    if (formatted == text) return true;
    write_out(stderr, check_report(path, text, formatted));
    return false;
  }
  write_out(stdout, formatted);
  // Keeps the formatted text ahead of later messages when both streams share a file.
  std::fflush(stdout);
  return true;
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

  /// True when a FILE not yet formatted names the file read as `read_as`.
  bool named_again(const FileIdentity& read_as) const { return read_as.regular && uses_.contains(key_of(read_as)); }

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

/// The FILEs of an `-i` run whose new texts wait in a batch to be committed,
/// together with the files that need no write but report after them, so that every
/// FILE's messages still come in FILE order.
class InPlaceWrites {
 public:
  explicit InPlaceWrites(RewrittenFiles& rewritten_files) : rewritten_files_(rewritten_files) {}
  InPlaceWrites(const InPlaceWrites&) = delete;
  InPlaceWrites& operator=(const InPlaceWrites&) = delete;

  /// Adds FILE `path`, read by the scan phase as `read_as`, formatted from the text
  /// `text` of the file `from` to `formatted`, with its `--no-scan` report. False when the messages printed
  /// meanwhile (of this FILE or of the FILEs committed) reported a failure.
  bool add(const std::string& path, const FileIdentity& read_as, const FileIdentity& from, std::string_view text,
           std::string formatted, bool changed, std::string warnings, std::string report) {
    // With nothing waiting before it, a FILE that needs no write reports at once.
    if (!changed && files_.empty()) return report_file(path, warnings, report, nullptr);
    File file{path, read_as, std::move(warnings), std::move(report), changed, std::nullopt};
    if (changed) {
      batch_.add(path, from, text, formatted);
      // A later FILE of the same file is formatted from what this one wrote.
      if (rewritten_files_.named_again(read_as)) file.text = std::move(formatted);
    }
    files_.push_back(std::move(file));
    if (changed && (batch_.full() || rewritten_files_.named_again(read_as))) return commit();
    return true;
  }

  /// Commits the batch and prints the messages of its FILEs in order; false when
  /// any of them reported a failure.
  bool commit() {
    std::vector<RewriteOutcome> written = batch_.commit();
    bool ok = true;
    std::size_t next = 0;
    for (File& file : files_) {
      const RewriteOutcome* outcome = file.changed ? &written[next++] : nullptr;
      if (!report_file(file.path, file.warnings, file.report, outcome)) ok = false;
      if (outcome != nullptr && outcome->written && file.text)
        rewritten_files_.record(file.read_as, FileSnapshot{std::move(*file.text), *outcome->written});
    }
    files_.clear();
    return ok;
  }

 private:
  struct File {
    std::string path;
    FileIdentity read_as;
    std::string warnings;
    std::string report;
    bool changed;
    /// The new text, kept for a later FILE of the same file.
    std::optional<std::string> text;
  };

  RewrittenFiles& rewritten_files_;
  RewriteBatch batch_;
  std::vector<File> files_;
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
  DiscoveredConfig discovered = discover_config();
  write_out(stderr, messages::config_warnings(discovered.notes));
  if (args.files.empty()) write_out(stderr, messages::no_file_to_format());
  Config& config = discovered.config;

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
  if (!scan_files(paths, results, args.scan_only.size(), paths.size() - args.files.size(), snapshots)) return 1;

  if (args.files.empty()) return 0;

  // Compiled-in and configured schemas win over scanned ones of the same name. The
  // configured table is moved out: formatting reads only the layout settings.
  SchemaRegistry registry =
      SchemaRegistry::merge(results_to_registry(std::move(results)), std::move(config.function_schemas));

  if (args.in_place) install_signal_cleanup();
  RewrittenFiles rewritten_files(snapshots);
  InPlaceWrites in_place(rewritten_files);
  bool ok = true;
  for (std::size_t i = 0; i < args.files.size(); ++i) {
    const std::string& path = args.files[i];
    FileIdentity read_as = snapshots[i].identity;
    FileSnapshot snapshot = rewritten_files.current(std::move(snapshots[i]));
    // A CR LF file is read as its LF twin, so that everything decided below is the
    // same for both.
    const FileText file(std::move(snapshot.text));
    std::string_view text = file.text();
    std::string formatted;
    std::string report;
    // Closing the command would rewrite the file into other CMake: every later line
    // would become its argument. Such a file is only reported, and left as it is.
    std::optional<CommandNode> unclosed = unclosed_command(file.root());
    if (unclosed) {
      report = messages::unclosed_command(path, line_at(file.root().text(), unclosed->syntax().range().start));
    } else {
      formatted = format_file(file, registry, config);
      if (args.no_scan) report = missing_schema_report(path, file.root(), registry, config.line_width);
    }

    bool changed = !unclosed && formatted != text;
    bool writes = args.in_place && changed;
    // A write checks these itself, and refuses the file with its own message.
    std::string warnings;
    if (!writes) {
      // Another process may have been writing the file while it was read.
      if (!snapshot.identity.settled) report.insert(0, messages::read_while_locked(path));
      if (!snapshot.saved_copy.empty()) warnings = messages::saved_copy_found(path, snapshot.saved_copy);
    }

    if (args.in_place) {
      if (!in_place.add(path, read_as, snapshot.identity, text, std::move(formatted), changed, std::move(warnings),
                        std::move(report)))
        ok = false;
      continue;
    }
    if (!report_file(path, warnings, report, nullptr)) ok = false;
    if (!unclosed && !print_or_check(path, text, formatted, args.check)) ok = false;
  }
  if (!in_place.commit()) ok = false;
  return ok ? 0 : 1;
}

}  // namespace drux
