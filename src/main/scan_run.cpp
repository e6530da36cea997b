#include "main/scan_run.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "analyzer/analyzer.hpp"
#include "config/config.hpp"
#include "io/file_io.hpp"
#include "main/messages.hpp"
#include "main/signal_cleanup.hpp"
#include "main/subcommands.hpp"
#include "parser/parser.hpp"
#include "schema/schema_writer.hpp"
#include "schema/toml_document.hpp"
#include "schema/toml_writer.hpp"

namespace drux {
namespace {

constexpr const char* kDruxrc = ".druxrc";
constexpr const char* kPyproject = "pyproject.toml";

toml::array string_array(const std::vector<std::string>& words) {
  toml::array array;
  for (const std::string& word : words) array.push_back(word);
  return array;
}

}  // namespace

Result<toml::table, std::string> update_druxrc_document(const std::string& text, const SchemaRegistry& registry) {
  auto parsed = parse_toml_document(text);
  if (!parsed) return Unexpected(messages::druxrc_not_toml());
  toml::table& document = *parsed;
  toml::node* schemas = document.get("function_schemas");
  if (schemas == nullptr) {
    schemas = document.insert("function_schemas", toml::table{}).first->second.as_table();
  } else if (!schemas->is_table()) {
    return Unexpected(messages::druxrc_schemas_not_table());
  }
  toml::table& table = *schemas->as_table();
  for (const auto& [name, schema] : registry.schemas) {
    toml::table entry;
    entry.insert("options", string_array(schema.options));
    entry.insert("one_value_keywords", string_array(schema.one_value_keywords));
    entry.insert("multi_value_keywords", string_array(schema.multi_value_keywords));
    // Replaces an entry of exactly this name whole, whatever keys it had.
    table.insert_or_assign(name, std::move(entry));
  }
  return std::move(document);
}

Result<std::string, std::string> druxrc_text(const toml::table& document) {
  TomlWriteResult written = write_pretty_toml(document);
  if (!written) return Unexpected(messages::serialize_failure(kDruxrc, written.error()));
  // A file that drux could not read again would lose every setting in it in silence.
  if (!parse_toml_document(*written))
    return Unexpected(messages::serialize_failure(kDruxrc, messages::toml_not_read_back()));
  return written;
}

namespace {

/// Stores the scanned schemas in ./.druxrc. Prints the message of a failure and
/// returns false; the file is then left as it was.
bool write_schemas_to_druxrc(const SchemaRegistry& registry) {
  std::string text;
  FileIdentity read_as;
  if (entry_exists(kDruxrc)) {
    // Read as the configuration is: a FIFO or a device there is refused, not waited
    // on, and a link that leads nowhere is refused too, never followed to make a file
    // wherever it points.
    auto read = read_config_file(kDruxrc);
    if (!read) {
      write_out(stderr, messages::read_failure(kDruxrc, read.error()));
      return false;
    }
    text = std::move(read->text);
    read_as = read->identity;
  }
  auto updated = update_druxrc_document(text, registry);
  if (!updated) {
    write_out(stderr, updated.error() + "\n");
    return false;
  }
  auto written = druxrc_text(*updated);
  if (!written) {
    write_out(stderr, written.error());
    return false;
  }
  install_signal_cleanup();
  // Another change to the file since it was read is kept, not overwritten.
  RewriteOutcome rewritten = rewrite_file(kDruxrc, read_as, text, *written);
  if (!rewritten.written) write_out(stderr, messages::rewrite_failure(kDruxrc, rewritten.written.error()));
  for (const LeftBehind& left : rewritten.left_behind) write_out(stderr, messages::left_behind(kDruxrc, left));
  if (!rewritten.written) return false;
  // The schemas take effect only if `format` can use the file; if it would skip the
  // file, say so as it would. A new file that it uses hides the settings of
  // pyproject.toml from then on.
  TomlReadReport report;
  if (!read_druxrc_text(*written, report))
    write_out(stderr, messages::config_skipped(kDruxrc, report.failure));
  else if (!read_as.exists && holds_drux_entry(kPyproject))
    write_out(stderr, messages::config_pyproject_hidden());
  return rewritten.left_behind.empty();
}

}  // namespace

bool scan_files(const std::vector<std::string>& paths, std::vector<AnalysisResult>& results) {
  std::vector<FileSnapshot> none;
  return scan_files(paths, results, paths.size(), paths.size(), none);
}

bool scan_files(const std::vector<std::string>& paths, std::vector<AnalysisResult>& results, std::size_t found_from,
                std::size_t keep_from, std::vector<FileSnapshot>& kept) {
  bool all_read = true;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    bool found = i >= found_from && i < keep_from;
    // A FIFO or a device that a repository holds is never waited on or read.
    auto read = found ? read_regular_file(path) : read_file_snapshot(path);
    if (!read && found && read.error().kind == IoError::Kind::not_regular_file) {
      write_out(stderr, messages::discovered_not_regular(path, read.error().file_type));
      continue;
    }
    if (!read) {
      write_out(stderr, messages::read_failure(path, read.error()));
      all_read = false;
      continue;
    }
    FileSnapshot& snapshot = *read;
    bool keep = i >= keep_from;
    SyntaxTree tree = parse_text(keep ? snapshot.text : std::move(snapshot.text));
    if (keep) kept.push_back(std::move(snapshot));
    std::vector<AnalysisResult> file_results = Analyzer::analyze_file(tree.root());
    for (const AnalysisResult& result : file_results)
      if (!result.complete) write_out(stderr, messages::incomplete_schema(result.name));
    results.insert(results.end(), std::make_move_iterator(file_results.begin()),
                   std::make_move_iterator(file_results.end()));
  }
  return all_read;
}

int run_scan(const ScanArgs& args) {
  std::vector<AnalysisResult> results;
  // An unreadable file is skipped; it does not fail the run.
  scan_files(args.files, results);
  SchemaRegistry registry = results_to_registry(std::move(results));

  if (args.write) return write_schemas_to_druxrc(registry) ? 0 : 1;
  TomlWriteResult written = write_schema_registry(registry, "functions");
  if (!written) {
    write_out(stderr, messages::serialize_failure("schemas", written.error()));
    return 1;
  }
  write_out(stdout, *written);
  return 0;
}

}  // namespace drux
