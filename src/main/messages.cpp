/*
 * Builds every drux message text with fmt::format from a fixed template, filling the fields in
 * order. The functions above the reasons end with a line feed. The reason functions return bare
 * text that another message embeds, as the git texts go into discovery_failure. Error details come
 * from describe or describe_system_error, and discovered paths pass through utf8::decode_lossy
 * first. config_warnings joins the config_* builders into one block, and no function keeps state,
 * so they can be called in any order.
 */
#include "main/messages.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <variant>

#include <fmt/format.h>

#include "syntax/utf8.hpp"

namespace drux::messages {

std::string read_failure(std::string_view path, const IoError& error) {
  return fmt::format("Failed to read {}: {}\n", path, describe(error));
}

std::string parse_read_failure(const IoError& error) {
  return fmt::format("Failed to read file: {}\n", describe(error));
}

std::string write_failure(std::string_view path, const IoError& error) {
  return fmt::format("Failed to write {}: {}\n", path, describe(error));
}

// Takes a bare errno rather than an IoError, so the detail comes from describe_system_error.
std::string stdout_write_failure(int error_number) {
  return fmt::format("Failed to write to standard output: {}\n", describe_system_error(error_number));
}

std::string serialize_failure(std::string_view what, std::string_view error) {
  return fmt::format("Failed to serialize {}: {}\n", what, error);
}

std::string incomplete_schema(std::string_view name) {
  return fmt::format("warning: schema for {} may be incomplete (unresolvable variable refs)\n", name);
}

std::string discovery_failure(std::string_view message) { return fmt::format("--discover=git: {}\n", message); }

// A name reaches here only because it is not valid UTF-8, so it is decoded lossily before it goes
// into the text.
std::string discovered_name_not_utf8(std::string_view path) {
  return fmt::format("warning: --discover=git: skipping {}: its name is not valid UTF-8\n", utf8::decode_lossy(path));
}

std::string discovered_not_regular(std::string_view path, std::uint32_t file_type) {
  std::string_view what = "something else";
  // The cases match whole S_IFMT values, so the caller must mask the mode first: S_IFDIR with
  // permission bits 0755 still set matches no case and reads "something else", as do a regular
  // file and a symbolic link.
  switch (file_type) {
    case S_IFIFO: what = "a FIFO"; break;
    case S_IFCHR: what = "a character device"; break;
    case S_IFBLK: what = "a block device"; break;
    case S_IFSOCK: what = "a socket"; break;
    case S_IFDIR: what = "a directory"; break;
    default: break;
  }
  return fmt::format("warning: --discover=git: skipping {}: it is {}, not a regular file\n", utf8::decode_lossy(path),
                     what);
}

std::string changed_while_formatting(std::string_view path, std::string_view saved) {
  // An empty `saved` means no saved copy stayed beside the file, so the clause naming it is
  // dropped.
  if (saved.empty()) return fmt::format("{}: changed while being formatted\n", path);
  return fmt::format("{}: changed while being formatted; its old text is kept in {}\n", path, saved);
}

std::string unclosed_command(std::string_view path, std::uint64_t line) {
  return fmt::format("Failed to format {}: the command on line {} is not closed\n", path, line);
}

std::string rewrite_failure(std::string_view path, const IoError& error) {
  // For these two kinds the text of describe follows the path alone; every other kind gets the
  // "Failed to write" wording.
  if (error.kind == IoError::Kind::locked || error.kind == IoError::Kind::foreign_saved_copy)
    return fmt::format("{}: {}\n", path, describe(error));
  return write_failure(path, error);
}

std::string read_while_locked(std::string_view path) {
  return fmt::format("{}: read while another process held a lock on it; the text may be incomplete\n", path);
}

std::string saved_copy_found(std::string_view path, std::string_view saved) {
  // An IoError of kind saved_copy_exists carrying the saved path is built only so that describe
  // words the message.
  IoError found{0, IoError::Kind::saved_copy_exists};
  found.saved = saved;
  return fmt::format("warning: {}: {}\n", path, describe(found));
}

std::string left_behind(std::string_view path, const LeftBehind& left) {
  return fmt::format("{}: could not remove {}: {}\n", path, left.path, describe_system_error(left.error_number));
}

std::string missing_schema(std::string_view path, std::string_view name) {
  return fmt::format("{}: command `{}` formatted multi-line but has no schema (run `drux scan` to discover it)\n", path,
                     name);
}

std::string config_warnings(const ConfigNotes& notes) {
  // A skipped file's reason is either an IoError, put into words by config_read_failure, or a text
  // the reading already gave, passed on unchanged.
  struct Reason {
    std::string operator()(const IoError& error) const { return config_read_failure(error); }
    std::string operator()(const std::string& reason) const { return reason; }
  };
  std::string text;
  for (const SkippedConfigFile& file : notes.skipped)
    text += config_skipped(file.path, std::visit(Reason{}, file.reason));
  // Unknown and unlowered keys are reported against notes.used, the one file in use, not the file
  // that was skipped.
  for (const std::string& key : notes.unknown_keys) text += config_unknown_key(notes.used, key);
  for (const std::string& key : notes.unlowered_schema_keys) text += config_unlowered_schema(notes.used, key);
  if (notes.pyproject_hidden) text += config_pyproject_hidden();
  // An empty parent_config means no parent configuration was found, so nothing is said.
  if (!notes.parent_config.empty()) text += config_parent_unused(notes.parent_config);
  return text;
}

std::string config_skipped(std::string_view path, std::string_view reason) {
  return fmt::format("warning: {} skipped: {}\n", path, reason);
}

std::string config_unknown_key(std::string_view path, std::string_view key) {
  return fmt::format("warning: {}: unknown key {} ignored\n", path, key);
}

std::string config_unlowered_schema(std::string_view path, std::string_view key) {
  return fmt::format("warning: {}: {} is never used: its name is not lower case\n", path, key);
}

std::string_view config_pyproject_hidden() { return "warning: pyproject.toml: tool.drux ignored: .druxrc is used\n"; }

std::string config_parent_unused(std::string_view path) {
  return fmt::format("warning: {} is not used: the configuration is read from the current directory only\n", path);
}

std::string_view no_file_to_format() {
  return "warning: no FILE to format; the files after --scan-only and those that --discover finds are only "
         "scanned\n";
}

std::string_view out_of_memory() { return "drux: out of memory\n"; }

std::string config_read_failure(const IoError& error) {
  // 16u << 20 is 16,777,216 bytes, 16 MiB: a changed limit stops the build until the wording below
  // agrees with it.
  static_assert(kMaxConfigFileSize == 16u << 20, "the reason names the limit");
  // Only these two errno values under the system kind get a short wording; a file of 20 MiB that
  // fails with EFBIG reads "larger than 16 MiB". Any other kind or errno goes to describe.
  if (error.kind == IoError::Kind::system && error.error_number == EISDIR) return "a directory, not a regular file";
  if (error.kind == IoError::Kind::system && error.error_number == EFBIG) return "larger than 16 MiB";
  return describe(error);
}

std::string druxrc_not_toml() { return "Failed to parse .druxrc as TOML table"; }

std::string druxrc_schemas_not_table() { return "function_schemas is not a TOML table in .druxrc"; }

std::string toml_not_read_back() { return "the written document would not read back as TOML"; }

// No line feed: the text goes into a DiscoveryError, and discovery_failure later prints it as
// "--discover=git: failed to run git: {error}".
std::string git_not_started(int error_number) {
  return fmt::format("failed to run git: {}", describe_system_error(error_number));
}

std::string git_failed(std::string_view git_error) { return fmt::format("git ls-files failed: {}", git_error); }

}  // namespace drux::messages
