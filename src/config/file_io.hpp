#pragma once
/// Whole-file reading and writing. Failures are values: the caller builds the
/// message from `describe` and decides what happens next.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace drux {

/// Why a file could not be read or written.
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

/// True when a file-status query on `path` succeeds, symbolic links followed: a
/// file stands there, even one that cannot be read. A dangling link is no file.
bool path_exists(const std::string& path);

/// The largest file `read_text_file` accepts: the syntax tree stores byte offsets
/// in 32 bits. A larger file fails with EFBIG.
inline constexpr std::uint64_t kMaxTextFileSize = 0xFFFFFFFFu;

/// The whole file at `path` (relative to the current directory) as UTF-8 text.
std::variant<std::string, IoError> read_text_file(const std::string& path);
/// The same with a lower size limit, so the limit can be tested on small files.
std::variant<std::string, IoError> read_text_file(const std::string& path, std::uint64_t max_size);

/// Replaces the file at `path` by `text` so that a failure at any point leaves the
/// old file whole: the text goes to a new file in the same directory, is flushed to
/// disk, and is then renamed over the old one. The new file keeps the old one's
/// permission bits (and owner, where allowed); a new file gets 0666 less the umask.
/// When `path` is a symbolic link, the file it points to is replaced and the link
/// stays. On failure the temporary file is removed and the errno is returned.
/// A file that its user may not write fails with that error, as writing into it
/// would. A file with several hard links, and a file that is not regular (a device,
/// a FIFO), is written where it stands instead, so its other names keep seeing it.
std::optional<IoError> write_file_atomically(const std::string& path, std::string_view text);

}  // namespace drux
