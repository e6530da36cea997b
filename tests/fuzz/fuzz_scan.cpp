// libFuzzer target: scanning any text never crashes, never trips a sanitizer and
// always ends. What `scan` prints reads back as the same schemas, and what
// `scan --write` stores reads back through the configuration as the same keyword
// lists; either may only fail for a name or keyword that is not UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "analyzer/analyzer.hpp"
#include "config/config.hpp"
#include "main/scan_run.hpp"
#include "parser/parser.hpp"
#include "schema/schema_reader.hpp"
#include "schema/schema_writer.hpp"
#include "schema/toml_document.hpp"
#include "syntax/utf8.hpp"

namespace {

bool all_utf8(const std::vector<std::string>& words) {
  for (const std::string& word : words)
    if (!drux::utf8::is_valid(word)) return false;
  return true;
}

bool all_utf8(const drux::SchemaRegistry& registry) {
  for (const auto& [name, schema] : registry.schemas)
    if (!drux::utf8::is_valid(name) || !all_utf8(schema.options) || !all_utf8(schema.one_value_keywords) ||
        !all_utf8(schema.multi_value_keywords))
      return false;
  return true;
}

void check_scan_output(const drux::SchemaRegistry& registry, bool utf8) {
  drux::TomlWriteResult written = drux::write_schema_registry(registry, "functions");
  if (!written) {
    if (utf8) std::abort();
    return;
  }
  auto document = drux::parse_toml_document(*written);
  if (!document) std::abort();
  std::optional<drux::SchemaRegistry> back = drux::deserialize_schema_registry(*document->get("functions"));
  if (!back || *back != registry) std::abort();
}

void check_stored_schemas(const drux::SchemaRegistry& registry, bool utf8) {
  auto updated = drux::update_druxrc_document("", registry);
  if (!updated) std::abort();
  auto stored = drux::druxrc_text(*updated);
  if (!stored) {
    if (utf8) std::abort();
    return;
  }
  auto document = drux::parse_toml_document(*stored);
  if (!document) std::abort();
  std::optional<drux::Config> config = drux::Config::deserialize(*document);
  if (!config) std::abort();
  for (const auto& [name, schema] : registry.schemas) {
    auto found = config->function_schemas.schemas.find(name);
    if (found == config->function_schemas.schemas.end()) std::abort();
    const drux::FunctionSchema& read = found->second;
    if (read.options != schema.options || read.one_value_keywords != schema.one_value_keywords ||
        read.multi_value_keywords != schema.multi_value_keywords)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drux::SyntaxTree tree = drux::parse_text(std::string(reinterpret_cast<const char*>(data), size));
  drux::SchemaRegistry registry = drux::results_to_registry(drux::Analyzer::analyze_file(tree.root()));
  bool utf8 = all_utf8(registry);
  check_scan_output(registry, utf8);
  check_stored_schemas(registry, utf8);
  return 0;
}
