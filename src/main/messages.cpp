#include "main/messages.hpp"

namespace drux::messages {

std::string read_failure(std::string_view path, const IoError& error) {
  return "Failed to read " + std::string(path) + ": " + describe(error) + "\n";
}

std::string write_failure(std::string_view path, const IoError& error) {
  return "Failed to write " + std::string(path) + ": " + describe(error) + "\n";
}

std::string incomplete_schema(std::string_view name) {
  return "warning: schema for " + std::string(name) + " may be incomplete (unresolvable variable refs)\n";
}

std::string discovery_failure(std::string_view message) {
  return "--discover=git: " + std::string(message) + "\n";
}

std::string missing_schema(std::string_view path, std::string_view name) {
  return std::string(path) + ": command `" + std::string(name) +
         "` formatted multi-line but has no schema (run `drux scan` to discover it)\n";
}

}  // namespace drux::messages
