#include "main/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "main/utf8.hpp"

namespace drux {
namespace {

/// Reads everything from `fd` into `out`; returns 0 or the errno of the failed read.
int read_all(int fd, std::string& out) {
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return 0;
    } else if (errno != EINTR) {
      return errno;
    }
  }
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

std::variant<std::string, IoError> read_text_file(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoError{errno};
  std::string text;
  int error = read_all(fd, text);
  ::close(fd);
  if (error != 0) return IoError{error};
  if (!utf8::is_valid(text)) return IoError{0, true};
  return text;
}

}  // namespace drux
