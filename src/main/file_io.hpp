#pragma once
/// Whole-file reading for the driver. Failures are values: the caller builds the
/// message from `describe` and decides what happens next.

#include <string>
#include <variant>

namespace drux {

/// Why a file could not be read.
struct IoError {
  /// The errno of the failed system call; 0 when `invalid_utf8` is set.
  int error_number = 0;
  /// The file was read whole but its bytes are not valid UTF-8.
  bool invalid_utf8 = false;

  friend bool operator==(const IoError&, const IoError&) = default;
};

/// The operating system's text for `error_number`, then " (os error N)".
std::string describe_system_error(int error_number);

/// The text that stands for `error` in every message: the system error, or
/// "stream did not contain valid UTF-8".
std::string describe(const IoError& error);

/// The whole file at `path` (relative to the current directory) as UTF-8 text.
std::variant<std::string, IoError> read_text_file(const std::string& path);

}  // namespace drux
