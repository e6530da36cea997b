#pragma once
/// Small helpers over the POSIX file calls, shared by the reading and the rewriting
/// halves of the file layer. Not part of the module's interface.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/file_io.hpp"

namespace drux::posix {

/// `open`, retried when a signal interrupts it.
inline int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

/// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  /// Closes now; returns 0 or the errno of the failed close.
  int close() {
    int result = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

/// Takes a lock on the whole file (`LOCK_SH` or `LOCK_EX`), waiting for it. A file
/// system without such locks is used unlocked: the lock only keeps drux runs apart.
inline void lock_file(int fd, int operation) {
  while (::flock(fd, operation) != 0 && errno == EINTR) {
  }
}

inline FileIdentity identity_of(const struct stat& info) {
  FileIdentity identity;
  identity.exists = true;
  identity.regular = S_ISREG(info.st_mode);
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.modified_ns = info.st_mtim.tv_sec * std::int64_t{1000000000} + info.st_mtim.tv_nsec;
  identity.changed_ns = info.st_ctim.tv_sec * std::int64_t{1000000000} + info.st_ctim.tv_nsec;
  return identity;
}

}  // namespace drux::posix
