#include "io/file_io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "io/posix_file.hpp"
#include "io/write_in_place.hpp"
#include "io/write_target.hpp"
#include "syntax/utf8.hpp"

namespace drux {
namespace {

/// Reads everything from `fd` into `out`, which must be UTF-8; returns nothing, or
/// why it failed. More than `max_size` bytes fail with EFBIG, checked before reading
/// when the size is known and while reading otherwise (a pipe or a device need not
/// end). The bytes are checked as they come, so an endless stream of bytes that
/// are not UTF-8 fails at once.
std::optional<IoError> read_all(int fd, const struct stat& info, std::uint64_t max_size, std::string& out) {
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    if (static_cast<std::uint64_t>(info.st_size) > max_size) return IoError{EFBIG};
    out.reserve(static_cast<std::size_t>(info.st_size));
  }
  // Everything before `checked` is valid UTF-8 and ends with a whole character.
  std::size_t checked = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (out.size() + static_cast<std::uint64_t>(n) > max_size) return IoError{EFBIG};
      out.append(buffer, static_cast<std::size_t>(n));
      std::string_view unchecked = std::string_view(out).substr(checked);
      std::size_t complete = utf8::complete_length(unchecked);
      if (!utf8::is_valid(unchecked.substr(0, complete))) return IoError{0, IoError::Kind::invalid_utf8};
      checked += complete;
    } else if (n == 0) {
      if (!utf8::is_valid(std::string_view(out).substr(checked))) return IoError{0, IoError::Kind::invalid_utf8};
      return std::nullopt;
    } else if (errno != EINTR) {
      return IoError{errno};
    }
  }
}

/// The path of the saved copy of the open regular file `fd`, read by `path`, when
/// drux's own stands; else empty.
std::string saved_copy_of(int fd, const std::string& path) {
  SavedCopyFound copy = find_saved_copy(fd, false, [&path] {
    auto target = follow_links(path);
    BesideCopy beside{(target ? target->path : path) + std::string(kSavedCopySuffix), std::nullopt};
    struct stat info {};
    if (::lstat(beside.path.c_str(), &info) == 0) beside.info = info;
    return beside;
  });
  return copy.kind == SavedCopyFound::Kind::ours ? copy.path : std::string();
}

/// Nothing when `info` is of a regular file; else why a file that must be one is
/// refused.
std::optional<IoError> not_a_regular_file(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return IoError{EISDIR};
  IoError not_regular{0, IoError::Kind::not_regular_file};
  not_regular.file_type = info.st_mode & S_IFMT;
  return not_regular;
}

/// Opens the regular file at `path` (links followed) to read it, without opening
/// anything else: the driver of a device may act on the open alone (a terminal is
/// allocated, a watchdog armed), and a FIFO's open waits for a writer. The file is
/// looked at first through a descriptor that opens nothing, and opened to be read
/// through that descriptor only when it is a regular file.
Result<int, IoError> open_regular_file(const std::string& path) {
  posix::Descriptor found(posix::open_retrying(path.c_str(), O_PATH | O_CLOEXEC));
  if (found.get() < 0) return Unexpected(IoError{errno});
  struct stat info {};
  if (::fstat(found.get(), &info) != 0) return Unexpected(IoError{errno});
  if (auto refused = not_a_regular_file(info)) return Unexpected(std::move(*refused));
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  std::string reopen = "/proc/self/fd/" + std::to_string(found.get());
  int fd = posix::open_retrying(reopen.c_str(), flags);
  // Without /proc the path is opened again; the caller looks at what it opened.
  if (fd < 0 && errno == ENOENT) fd = posix::open_retrying(path.c_str(), flags);
  if (fd < 0) return Unexpected(IoError{errno});
  return fd;
}

/// Reads the file at `path`. A configuration file or a file that discovery found
/// (`regular_only`) must be a regular file; a regular file is read under a shared
/// lock when one can be had within `lock_patience`.
Result<FileSnapshot, IoError> read_snapshot(const std::string& path, std::uint64_t max_size, bool regular_only,
                                            std::chrono::milliseconds lock_patience) {
  int opened;
  if (regular_only) {
    auto regular = open_regular_file(path);
    if (!regular) return Unexpected(std::move(regular).error());
    opened = *regular;
  } else {
    // Any file the user names: a FIFO or /dev/stdin is read as it comes.
    opened = posix::open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) return Unexpected(IoError{errno});
  }
  posix::Descriptor fd(opened);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Unexpected(IoError{errno});
  if (regular_only) {
    if (auto refused = not_a_regular_file(info)) return Unexpected(std::move(*refused));
  }
  bool settled = true;
  if (S_ISREG(info.st_mode)) {
    // A rewrite in place holds an exclusive lock; the text is read before or after
    // it, not halfway through. Anyone who may read the file may lock it, so the
    // wait is short, and the file is then read without the lock; a write meanwhile
    // may update the times before it changes the bytes, so no later look at the
    // times can tell that the text is whole. What the file is now counts, not what
    // it was before the wait.
    settled = posix::lock_file(fd.get(), LOCK_SH, lock_patience);
    if (::fstat(fd.get(), &info) != 0) return Unexpected(IoError{errno});
  }
  FileSnapshot snapshot{{}, posix::identity_of(info)};
  snapshot.identity.settled = settled;
  // Only under the lock: a run that writes the file where it stands holds it.
  if (settled && S_ISREG(info.st_mode)) snapshot.saved_copy = saved_copy_of(fd.get(), path);
  if (auto error = read_all(fd.get(), info, max_size, snapshot.text)) return Unexpected(std::move(*error));
  // What was read counts, not the size that the file had before: a file cut short
  // and written again meanwhile (within one second, where times have no finer
  // steps) keeps its old size and times, and only this tells that the text read is
  // not the whole file.
  if (S_ISREG(info.st_mode)) snapshot.identity.size = snapshot.text.size();
  return snapshot;
}

}  // namespace

std::chrono::nanoseconds& posix::lock_wait_left() {
  static std::chrono::nanoseconds left = kLockWaitBudget;
  return left;
}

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
    case IoError::Kind::changed:
      return "changed since it was read" + (error.saved.empty() ? "" : "; its old text is kept in " + error.saved);
    case IoError::Kind::directory:
      return "cannot create a file in " + (error.directory == "." ? "the current directory" : error.directory) + ": " +
             describe_system_error(error.error_number);
    case IoError::Kind::locked: return "locked by another process";
    case IoError::Kind::unsafe_link:
      return "symbolic link " + error.link +
             " not followed: it is in a sticky world-writable directory, and neither the user running drux nor the "
             "directory's owner owns it";
    case IoError::Kind::saved_copy_exists:
      return error.saved + " holds its old text from a run that was cut off; restore or delete it";
    case IoError::Kind::foreign_saved_copy: return error.saved + " exists and was not made by drux; move it away";
    case IoError::Kind::not_flushed:
      return "the file was replaced, but the change may not be on disk: " + describe_system_error(error.error_number);
  }
  std::string text = describe_system_error(error.error_number);
  if (!error.saved.empty()) text += "; its old text is kept in " + error.saved;
  return text;
}

bool entry_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

Result<FileSnapshot, IoError> read_file_snapshot(const std::string& path, std::uint64_t max_size) {
  return read_snapshot(path, max_size, false, kReadLockPatience);
}

Result<std::string, IoError> read_text_file(const std::string& path) { return read_text_file(path, kMaxTextFileSize); }

Result<std::string, IoError> read_text_file(const std::string& path, std::uint64_t max_size) {
  auto read = read_snapshot(path, max_size, false, kReadLockPatience);
  if (!read) return Unexpected(std::move(read).error());
  return std::move(read->text);
}

Result<FileSnapshot, IoError> read_regular_file(const std::string& path) {
  return read_snapshot(path, kMaxTextFileSize, true, kReadLockPatience);
}

Result<FileSnapshot, IoError> read_config_file(const std::string& path) {
  // A configuration file is read at once: no other process's lock holds a run up.
  return read_snapshot(path, kMaxConfigFileSize, true, std::chrono::milliseconds(0));
}

}  // namespace drux
