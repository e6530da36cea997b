#include "main/messages.hpp"

#include "syntax/utf8.hpp"

namespace drux::messages {

std::string read_failure(std::string_view path, const IoError& error) {
  return "Failed to read " + std::string(path) + ": " + describe(error) + "\n";
}

std::string parse_read_failure(const IoError& error) { return "Failed to read file: " + describe(error) + "\n"; }

std::string write_failure(std::string_view path, const IoError& error) {
  return "Failed to write " + std::string(path) + ": " + describe(error) + "\n";
}

std::string stdout_write_failure(int error_number) {
  return "Failed to write to standard output: " + describe_system_error(error_number) + "\n";
}

std::string serialize_failure(std::string_view what, std::string_view error) {
  return "Failed to serialize " + std::string(what) + ": " + std::string(error) + "\n";
}

std::string incomplete_schema(std::string_view name) {
  return "warning: schema for " + std::string(name) + " may be incomplete (unresolvable variable refs)\n";
}

std::string discovery_failure(std::string_view message) {
  return "--discover=git: " + std::string(message) + "\n";
}

std::string discovered_name_not_utf8(std::string_view path) {
  return "warning: --discover=git: skipping " + utf8::decode_lossy(path) + ": its name is not valid UTF-8\n";
}

std::string changed_while_formatting(std::string_view path) {
  return std::string(path) + ": changed while being formatted\n";
}

std::string missing_schema(std::string_view path, std::string_view name) {
  return std::string(path) + ": command `" + std::string(name) +
         "` formatted multi-line but has no schema (run `drux scan` to discover it)\n";
}

std::string_view out_of_memory() { return "drux: out of memory\n"; }

std::string druxrc_not_toml() { return "Failed to parse .druxrc as TOML table"; }

std::string druxrc_schemas_not_table() { return "function_schemas is not a TOML table in .druxrc"; }

std::string toml_not_read_back() { return "the written document would not read back as TOML"; }

std::string git_not_started(int error_number) { return "failed to run git: " + describe_system_error(error_number); }

std::string git_failed(std::string_view git_error) { return "git ls-files failed: " + std::string(git_error); }

}  // namespace drux::messages
