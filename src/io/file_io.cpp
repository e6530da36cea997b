#include "io/file_io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "io/posix_file.hpp"
#include "syntax/utf8.hpp"

namespace drux {
namespace {

/// Reads everything from `fd` into `out`; returns 0 or the errno of the failed read.
/// More than `max_size` bytes fail with EFBIG, checked before reading when the size
/// is known and while reading otherwise (a pipe or a device need not end).
int read_all(int fd, const struct stat& info, std::uint64_t max_size, std::string& out) {
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    if (static_cast<std::uint64_t>(info.st_size) > max_size) return EFBIG;
    out.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (out.size() + static_cast<std::uint64_t>(n) > max_size) return EFBIG;
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return 0;
    } else if (errno != EINTR) {
      return errno;
    }
  }
}

Result<FileSnapshot, IoError> read_snapshot(const std::string& path, std::uint64_t max_size, bool regular_only) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (regular_only ? O_NONBLOCK : 0);
  posix::Descriptor fd(posix::open_retrying(path.c_str(), flags));
  if (fd.get() < 0) return Unexpected(IoError{errno});
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Unexpected(IoError{errno});
  if (regular_only && S_ISDIR(info.st_mode)) return Unexpected(IoError{EISDIR});
  if (regular_only && !S_ISREG(info.st_mode)) return Unexpected(IoError{0, IoError::Kind::not_regular_file});
  if (S_ISREG(info.st_mode)) {
    // A rewrite in place holds an exclusive lock; the text is read before or after
    // it, never halfway through. What the file is now counts, not what it was
    // before the wait.
    posix::lock_file(fd.get(), LOCK_SH);
    if (::fstat(fd.get(), &info) != 0) return Unexpected(IoError{errno});
  }
  FileSnapshot snapshot{{}, posix::identity_of(info)};
  if (int error = read_all(fd.get(), info, max_size, snapshot.text); error != 0) return Unexpected(IoError{error});
  if (!utf8::is_valid(snapshot.text)) return Unexpected(IoError{0, IoError::Kind::invalid_utf8});
  return snapshot;
}

}  // namespace

std::string describe_system_error(int error_number) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not live in `buffer`.
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

std::string describe(const IoError& error) {
  switch (error.kind) {
    case IoError::Kind::system: break;
    case IoError::Kind::invalid_utf8: return "stream did not contain valid UTF-8";
    case IoError::Kind::not_regular_file: return "not a regular file";
    case IoError::Kind::changed: return "changed since it was read";
    case IoError::Kind::directory:
      return "cannot create a file in " + (error.directory == "." ? "the current directory" : error.directory) + ": " +
             describe_system_error(error.error_number);
  }
  return describe_system_error(error.error_number);
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

Result<FileSnapshot, IoError> read_file_snapshot(const std::string& path, std::uint64_t max_size) {
  return read_snapshot(path, max_size, false);
}

Result<std::string, IoError> read_text_file(const std::string& path) { return read_text_file(path, kMaxTextFileSize); }

Result<std::string, IoError> read_text_file(const std::string& path, std::uint64_t max_size) {
  auto read = read_snapshot(path, max_size, false);
  if (!read) return Unexpected(std::move(read).error());
  return std::move(read->text);
}

Result<FileSnapshot, IoError> read_config_file(const std::string& path) {
  return read_snapshot(path, kMaxConfigFileSize, true);
}

}  // namespace drux
