#include "config/file_io.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "syntax/utf8.hpp"

namespace drux {
namespace {

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

/// Reads everything from `fd` into `out`; returns 0 or the errno of the failed read.
/// More than `max_size` bytes fail with EFBIG, checked before reading when the size
/// is known and while reading otherwise (a pipe or a device need not end).
int read_all(int fd, std::uint64_t max_size, std::string& out) {
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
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

/// Writes all of `text` to `fd`; returns 0 or the errno of the failed write.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

/// Where a write lands: the path that links lead to, and what stands there now.
struct WriteTarget {
  std::string path;
  bool exists = false;
  struct stat info {};
};

/// Follows `path` link by link to the file that it finally names; `path` itself
/// when it is not a link. A link to nothing leads to the path where its file
/// would be created. Returns the errno of a failed lookup.
std::variant<WriteTarget, int> resolve_write_target(const std::string& path) {
  WriteTarget target{path};
  for (int hops = 0;; ++hops) {
    if (::lstat(target.path.c_str(), &target.info) != 0) {
      if (errno == ENOENT) return target;
      return errno;
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.exists = true;
      return target;
    }
    if (hops == 40) return ELOOP;
    std::string link(PATH_MAX, '\0');
    ssize_t n = ::readlink(target.path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    link.resize(static_cast<std::size_t>(n));
    std::size_t slash = target.path.rfind('/');
    if (link.starts_with('/') || slash == std::string::npos)
      target.path = std::move(link);
    else
      target.path = target.path.substr(0, slash + 1) + link;
  }
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t default_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

/// Writes into a device, a FIFO or another file that is not regular (such a file
/// cannot be replaced by renaming, and must not be), or into a file with several
/// hard links.
std::optional<IoError> write_in_place(const std::string& path, std::string_view text) {
  int fd = open_retrying(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return IoError{errno};
  int error = write_all(fd, text);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return IoError{error};
  return std::nullopt;
}

/// Fills the temporary file: owner and permission bits first, then the text, then
/// a flush to disk. Returns 0 or the errno of the failed step.
int fill_temporary(int fd, const WriteTarget& target, std::string_view text) {
  mode_t mode = target.exists ? target.info.st_mode & 07777 : default_file_mode();
  if (target.exists) {
    // Keeping the owner needs privileges that a normal user lacks; the file is then
    // owned by whoever runs drux, as any newly written file would be.
    if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
      if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
        // Not fatal: the permission bits below are still kept.
      }
    }
  }
  if (::fchmod(fd, mode) != 0) return errno;
  if (int error = write_all(fd, text); error != 0) return error;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

}  // namespace

std::string describe_system_error(int error_number) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not live in `buffer`.
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

std::string describe(const IoError& error) {
  if (error.invalid_utf8) return "stream did not contain valid UTF-8";
  return describe_system_error(error.error_number);
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::variant<std::string, IoError> read_text_file(const std::string& path) {
  return read_text_file(path, kMaxTextFileSize);
}

std::variant<std::string, IoError> read_text_file(const std::string& path, std::uint64_t max_size) {
  int fd = open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoError{errno};
  std::string text;
  int error = read_all(fd, max_size, text);
  ::close(fd);
  if (error != 0) return IoError{error};
  if (!utf8::is_valid(text)) return IoError{0, true};
  return text;
}

std::optional<IoError> write_file_atomically(const std::string& path, std::string_view text) {
  auto resolved = resolve_write_target(path);
  if (auto* error = std::get_if<int>(&resolved)) return IoError{*error};
  const WriteTarget& target = std::get<WriteTarget>(resolved);
  if (target.exists && !S_ISREG(target.info.st_mode)) return write_in_place(target.path, text);
  if (target.exists) {
    // Replacing the file must not get round its write protection: the file itself
    // has to be writable, exactly as for writing into it.
    int probe = open_retrying(target.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return IoError{errno};
    ::close(probe);
    // A file with other names is shared: renaming a new file over one name would
    // split it from the others, so it is written where it stands.
    if (target.info.st_nlink > 1) return write_in_place(target.path, text);
  }

  // A short name of its own, so that a long file name cannot make it too long.
  std::string temporary = directory_of(target.path) + "/.drux-XXXXXX";
  int fd;
  do {
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoError{errno};
  int error = fill_temporary(fd, target, text);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return IoError{error};
  }
  // The rename itself reaches the disk with the directory.
  int directory = open_retrying(directory_of(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return std::nullopt;
}

}  // namespace drux
