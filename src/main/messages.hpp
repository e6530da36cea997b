#pragma once
/// The texts of the messages that `format` and `scan` print on standard error, each
/// built from its fixed template in this one place. Every text ends with a line feed.

#include <string>
#include <string_view>

#include "config/file_io.hpp"

namespace drux::messages {

/// "Failed to read {path}: {error}"
std::string read_failure(std::string_view path, const IoError& error);
/// "Failed to write {path}: {error}"
std::string write_failure(std::string_view path, const IoError& error);
/// "warning: schema for {name} may be incomplete (unresolvable variable refs)"
std::string incomplete_schema(std::string_view name);
/// "--discover=git: {message}"
std::string discovery_failure(std::string_view message);
/// "{path}: command `{name}` formatted multi-line but has no schema (run `drux scan` to discover it)"
std::string missing_schema(std::string_view path, std::string_view name);

}  // namespace drux::messages
