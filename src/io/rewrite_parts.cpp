// The pieces shared by both ways of rewriting a file.

#include "io/rewrite_parts.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace drux {

// The temporary files that rewrites are filling, for a signal handler to remove:
// one slot for each file that a batch may keep pending, each a name in an open
// directory, so that no path has to fit PATH_MAX. A slot changes only while the
// ending signals are held, so a handler never sees a name half copied, nor a name
// that is not (or no longer) drux's own file.
struct TemporarySlot {
  int directory_fd;
  char name[kTemporaryNameLength + 1];
  volatile sig_atomic_t set;
};

namespace {

TemporarySlot g_temporary_slots[kRewriteBatchFiles];

/// Renames `from` to `to`, both in `directory`; returns 0 or the errno of the
/// failure. Unless `replace`, a file that stands at `to` already fails it with
/// EEXIST, checked by the rename itself, so that nothing made meanwhile is lost.
/// Where the old name has to be removed on its own and cannot be, it is recorded
/// in `left_behind`.
int rename_in(const Directory& directory, const char* from, const char* to, bool replace,
              std::vector<LeftBehind>& left_behind) {
  int fd = directory.fd();
  if (replace) return ::renameat(fd, from, fd, to) == 0 ? 0 : errno;
  if (::renameat2(fd, from, fd, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse to replace by a rename: a second name, which
  // cannot replace anything, then the first goes.
  if (::linkat(fd, from, fd, to, 0) != 0) return errno;
  if (::unlinkat(fd, from, 0) != 0 && errno != ENOENT)
    left_behind.push_back(LeftBehind{directory.path_of(from), errno});
  return 0;
}

/// Fills `name` with a fresh temporary name `.drux-XXXXXX`.
void fill_temporary_name(char (&name)[kTemporaryNameLength + 1]) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // Without randomness a clock does: a name already taken is only tried again.
    auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned char& byte : random) {
      byte = static_cast<unsigned char>(ticks);
      ticks = ticks * 6364136223846793005u + 1442695040888963407u + static_cast<std::uint64_t>(::getpid());
    }
  }
  std::memcpy(name, ".drux-", 6);
  for (std::size_t i = 0; i < sizeof random; ++i) name[6 + i] = kLetters[random[i] % (sizeof kLetters - 1)];
  name[kTemporaryNameLength] = '\0';
}

}  // namespace

Unexpected<IoError> changed_error() { return Unexpected(IoError{0, IoError::Kind::changed}); }

HoldSignals::HoldSignals() {
  sigset_t set;
  sigemptyset(&set);
  add_ending_signals(set);
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

HoldSignals::~HoldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

int write_all_at(int fd, std::string_view text, off_t offset, bool* wrote) {
  while (!text.empty()) {
    ssize_t n = ::pwrite(fd, text.data(), text.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote != nullptr && n > 0) *wrote = true;
    text.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return 0;
}

TemporaryFile::TemporaryFile(std::shared_ptr<const Directory> directory, Cleanup cleanup,
                             std::vector<LeftBehind>& left_behind)
    : directory_(std::move(directory)), left_behind_(left_behind) {
  HoldSignals hold;
  if (cleanup == Cleanup::by_signal_handler) {
    for (std::size_t i = 0; i < kRewriteBatchFiles && slot_ == nullptr; ++i)
      if (!g_temporary_slots[i].set) slot_ = &g_temporary_slots[i];
    if (slot_ == nullptr) {
      error_ = EMFILE;
      return;
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    fill_temporary_name(name_);
    fd_ = ::openat(directory_->fd(), name_, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd_ >= 0 || (errno != EEXIST && errno != EINTR)) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  if (slot_ != nullptr) {
    slot_->directory_fd = directory_->fd();
    std::memcpy(slot_->name, name_, sizeof name_);
    slot_->set = 1;
  }
}

TemporaryFile::~TemporaryFile() {
  if (fd_ < 0) return;
  if (!gone_) {
    HoldSignals hold;
    if (::unlinkat(directory_->fd(), name_, 0) != 0 && errno != ENOENT)
      left_behind_.push_back(LeftBehind{directory_->path_of(name_), errno});
    if (slot_ != nullptr) slot_->set = 0;
  }
  ::close(fd_);
}

int TemporaryFile::rename_to(const std::string& target, bool replace) {
  HoldSignals hold;
  if (int error = rename_in(*directory_, name_, target.c_str(), replace, left_behind_); error != 0) return error;
  gone_ = true;
  if (slot_ != nullptr) slot_->set = 0;
  return 0;
}

bool still_at_its_name(int fd, const Directory& directory, const std::string& name, struct stat& info) {
  struct stat name_info {};
  if (::fstat(fd, &info) != 0 || ::fstatat(directory.fd(), name.c_str(), &name_info, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  return info.st_dev == name_info.st_dev && info.st_ino == name_info.st_ino;
}

bool still_the_file_read(int fd, const Directory& directory, const std::string& name, const FileIdentity& read_as) {
  struct stat info {};
  if (!read_as.settled || !still_at_its_name(fd, directory, name, info)) return false;
  return posix::identity_of(info) == read_as;
}

bool begins_with(int fd, std::string_view text) {
  char buffer[65536];
  for (std::size_t at = 0; at < text.size();) {
    std::size_t want = std::min(sizeof buffer, text.size() - at);
    ssize_t n = ::pread(fd, buffer, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memcmp(buffer, text.data() + at, static_cast<std::size_t>(n)) != 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

bool still_the_same(int fd, const Directory& directory, const std::string& name, const FileIdentity& expected,
                    std::string_view text) {
  return still_the_file_read(fd, directory, name, expected) && begins_with(fd, text);
}

Directory::Directory(std::string path) : path_(std::move(path)) {
  fd_ = posix::open_retrying(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that may be written and entered but not listed can still take
  // new files; it cannot be flushed then.
  if (fd_ < 0 && errno == EACCES) {
    fd_ = posix::open_retrying(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    readable_ = false;
  }
  if (fd_ < 0) error_ = errno;
}

int Directory::sync() const {
  if (!readable_ || ::fsync(fd_) == 0 || errno == EINVAL) return 0;
  return errno;
}

bool Directory::is(dev_t device, ino_t inode) const {
  struct stat info {};
  return fd_ >= 0 && ::fstat(fd_, &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

void remove_unfinished_temporary_files() noexcept {
  for (TemporarySlot& slot : g_temporary_slots)
    if (slot.set) ::unlinkat(slot.directory_fd, slot.name, 0);
}

void add_ending_signals(sigset_t& set) {
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                            SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT})
    sigaddset(&set, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) sigaddset(&set, signal_number);
}

}  // namespace drux
