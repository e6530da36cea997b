// libFuzzer target: reading a configuration from any bytes never crashes, never
// trips a sanitizer and always ends: the text is a usable document or it is not,
// and a usable one gives a `Config` or fails to fit it, and every refusal says why
// while a read that fits gives no reason and names each schema whose name is not
// lower case. Along the way: the bound worked out from
// the text is never below the depth of the tree that the TOML library builds, and a
// usable document, and the schemas read from it, written out read back and write the
// same text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "config/config.hpp"
#include "schema/schema.hpp"
#include "schema/schema_reader.hpp"
#include "schema/schema_writer.hpp"
#include "schema/toml_document.hpp"
#include "schema/toml_writer.hpp"

namespace {

/// The text of `document` written in the pretty layout, which must read back and
/// write the same text again.
void check_pretty_round_trip(const toml::table& document) {
  drux::TomlWriteResult written = drux::write_pretty_toml(document);
  if (!written) std::abort();
  auto back = drux::parse_toml_document(*written);
  if (!back) std::abort();
  if (drux::write_pretty_toml(*back) != written) std::abort();
}

void check_schema_round_trip(const drux::SchemaRegistry& registry) {
  drux::TomlWriteResult written = drux::write_schema_registry(registry, "function_schemas");
  if (!written) std::abort();
  auto back = drux::parse_toml_document(*written);
  if (!back) std::abort();
  std::optional<drux::SchemaRegistry> read = drux::deserialize_schema_registry(*back->get("function_schemas"));
  if (!read) std::abort();
  if (drux::write_schema_registry(*read, "function_schemas") != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<std::size_t> bound = drux::toml_text_nesting_bound(text);
  if (bound) {
    // Inputs are short, so even a tree far past the bound is safe to build here.
    try {
      toml::table tree = toml::parse(text);
      if (drux::toml_nesting_depth(tree) > *bound) std::abort();
    } catch (const toml::parse_error&) {
    }
  }
  auto document = drux::parse_toml_document(text);
  if (!document) {
    if (document.error().empty()) std::abort();
    return 0;
  }
  check_pretty_round_trip(*document);
  drux::TomlReadReport report;
  std::optional<drux::Config> config = drux::Config::deserialize(*document, drux::TomlPlace(report));
  if (config.has_value() == !report.failure.empty()) std::abort();
  if (!config) return 0;
  check_schema_round_trip(config->function_schemas);
  // Every schema that a lookup by command name cannot find is named, and no other.
  std::size_t unlowered = 0;
  for (const auto& entry : config->function_schemas.schemas)
    if (drux::unicode_lower(entry.first) != entry.first) ++unlowered;
  if (report.unlowered_keys.size() != unlowered) std::abort();
  return 0;
}
