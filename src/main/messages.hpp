#pragma once
/// The texts of the messages that drux prints on standard error, each built from
/// its fixed template in this one place: a format string whose "{}" fields are
/// filled in order (the comments below name each field). Command-line usage errors
/// are the one exception: cli.cpp builds them around the command-line parser's own
/// texts.

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "io/file_io.hpp"

namespace drux::messages {

// Messages printed whole. Every text ends with a line feed.

/// "Failed to read {path}: {error}"
std::string read_failure(std::string_view path, const IoError& error);
/// "Failed to read file: {error}", the failure of `parse`, which names no path.
std::string parse_read_failure(const IoError& error);
/// "Failed to write {path}: {error}"
std::string write_failure(std::string_view path, const IoError& error);
/// "Failed to write to standard output: {error}"
std::string stdout_write_failure(int error_number);
/// "Failed to serialize {what}: {error}"
std::string serialize_failure(std::string_view what, std::string_view error);
/// "warning: schema for {name} may be incomplete (unresolvable variable refs)"
std::string incomplete_schema(std::string_view name);
/// "--discover=git: {message}"
std::string discovery_failure(std::string_view message);
/// "warning: --discover=git: skipping {path}: its name is not valid UTF-8", the
/// path decoded with U+FFFD in place of each ill-formed sequence.
std::string discovered_name_not_utf8(std::string_view path);
/// "warning: --discover=git: skipping {path}: it is {what}, not a regular file",
/// {what} "a FIFO", "a character device", "a block device", "a socket" or "a
/// directory" by `file_type` (the `S_IFMT` bits), else "something else".
std::string discovered_not_regular(std::string_view path, std::uint32_t file_type);
/// "{path}: changed while being formatted", for a file that was written or replaced
/// after it was read, and is therefore left alone; with "; its old text is kept in
/// {saved}" when its saved copy stays beside it.
std::string changed_while_formatting(std::string_view path, std::string_view saved);
/// "Failed to format {path}: the command on line {line} is not closed", for a FILE
/// whose last command the end of its text leaves open; it is not formatted.
std::string unclosed_command(std::string_view path, std::uint64_t line);
/// The message for a file that a rewrite left alone: "{path}: locked by another
/// process" when another process kept it locked for longer than a write waits,
/// "{path}: {saved} exists and was not made by drux; move it away" when a file
/// that drux did not make stands where the saved copy of a write in place goes,
/// else the `write_failure` message.
std::string rewrite_failure(std::string_view path, const IoError& error);
/// "{path}: read while another process held a lock on it; the text may be
/// incomplete", for a FILE that was formatted from a text that another process may
/// have been writing.
std::string read_while_locked(std::string_view path);
/// "warning: {path}: {saved} holds its old text from a run that was cut off;
/// restore or delete it", for a FILE that is only read.
std::string saved_copy_found(std::string_view path, std::string_view saved);
/// "{path}: could not remove {left}: {error}", for a file that a rewrite of `path`
/// made and had to leave behind.
std::string left_behind(std::string_view path, const LeftBehind& left);
/// "{path}: command `{name}` formatted multi-line but has no schema (run `drux scan` to discover it)"
std::string missing_schema(std::string_view path, std::string_view name);
/// The warnings about the configuration files: a `config_skipped` line for each
/// file skipped, in the order they were looked at, a `config_unknown_key` line for
/// each unknown key of the file used, in order, a `config_unlowered_schema` line for
/// each of its schema names that is not lower case, in order, then the
/// `config_pyproject_hidden` and the `config_parent_unused` line when they apply.
/// Empty when there is nothing to say.
std::string config_warnings(const ConfigNotes& notes);
/// "warning: {path} skipped: {reason}", for a configuration file that exists and
/// cannot be used; the reason is `config_read_failure` or one that the reading gave.
std::string config_skipped(std::string_view path, std::string_view reason);
/// "warning: {path}: unknown key {key} ignored", {key} dotted from the file's top.
std::string config_unknown_key(std::string_view path, std::string_view key);
/// "warning: {path}: {key} is never used: its name is not lower case", for a schema
/// that no command finds, {key} dotted from the file's top.
std::string config_unlowered_schema(std::string_view path, std::string_view key);
/// "warning: pyproject.toml: tool.drux ignored: .druxrc is used"
std::string_view config_pyproject_hidden();
/// "warning: {path} is not used: the configuration is read from the current
/// directory only", for the configuration file of a parent directory.
std::string config_parent_unused(std::string_view path);
/// "warning: no FILE to format; the files after --scan-only and those that
/// --discover finds are only scanned"
std::string_view no_file_to_format();
/// "drux: out of memory". A constant, so that it can be printed when no memory is left.
std::string_view out_of_memory();

// Reasons that a result carries and another message prints; no line feed.

/// Why a configuration file that could not be read is skipped: "a directory, not a
/// regular file", "larger than 16 MiB", else the text of `describe`.
std::string config_read_failure(const IoError& error);
/// "Failed to parse .druxrc as TOML table"
std::string druxrc_not_toml();
/// "function_schemas is not a TOML table in .druxrc"
std::string druxrc_schemas_not_table();
/// "the written document would not read back as TOML", why a written document is
/// not stored.
std::string toml_not_read_back();
/// "failed to run git: {error}"
std::string git_not_started(int error_number);
/// "git ls-files failed: {git's standard error}"
std::string git_failed(std::string_view git_error);

}  // namespace drux::messages
