#pragma once
/// Small helpers over the POSIX file calls, shared by the reading and the rewriting
/// halves of the file layer. Not part of the module's interface.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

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

/// What the run has left of `kLockWaitBudget`; every wait on another process's
/// lock spends it.
std::chrono::nanoseconds& lock_wait_left();

/// Takes a lock on the whole file (`LOCK_SH` or `LOCK_EX`), waiting at most
/// `patience`, and never longer than the run has left of `kLockWaitBudget`, for
/// another process to let go of its own; with nothing left, it tries once. True
/// when the lock is held, and also on a file system without such locks, where the
/// file is used unlocked (the lock only keeps drux runs apart). False when another
/// process still holds a lock that excludes it.
///
/// The wait looks again every few milliseconds; it holds no signal back, so a
/// signal that ends the run ends the wait too.
inline bool lock_file(int fd, int operation, std::chrono::milliseconds patience) {
  std::chrono::nanoseconds& left = lock_wait_left();
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::min<std::chrono::nanoseconds>(patience, left);
  auto pause = std::chrono::milliseconds(1);
  bool held = true;
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      held = false;
      break;
    }
    auto nap =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::min<std::chrono::nanoseconds>(pause, deadline - now));
    struct timespec time {
      0, static_cast<long>(nap.count())
    };
    // An interrupted sleep is only a shorter one: the deadline bounds the wait.
    ::nanosleep(&time, nullptr);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  left -= std::min<std::chrono::nanoseconds>(left, std::chrono::steady_clock::now() - start);
  return held;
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
