// Rewriting a file safely: by a new file renamed over it, or where it stands.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/file_attributes.hpp"
#include "io/file_io.hpp"
#include "io/posix_file.hpp"
#include "io/write_target.hpp"

namespace drux {
namespace {

/// The length of a temporary file's name, `.drux-XXXXXX`.
constexpr std::size_t kTemporaryNameLength = 12;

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
TemporarySlot g_temporary_slots[kRewriteBatchFiles];

/// Holds back the ending signals while it lives; one that arrives meanwhile is
/// delivered when it goes.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t set;
    sigemptyset(&set);
    add_ending_signals(set);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

/// Writes all of `text` to `fd` from `offset` on; returns 0 or the errno of the
/// failed write. `wrote` is set once any byte is written.
int write_all_at(int fd, std::string_view text, off_t offset, bool* wrote = nullptr) {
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

mode_t default_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

/// An open directory, in which new files are made, renamed and removed by their
/// names alone: no path longer than the system takes is ever formed, and a
/// directory renamed meanwhile is still the one meant.
class Directory {
 public:
  explicit Directory(std::string path) : path_(std::move(path)) {
    fd_ = posix::open_retrying(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that may be written and entered but not listed can still take
    // new files; it cannot be flushed then.
    if (fd_ < 0 && errno == EACCES) {
      fd_ = posix::open_retrying(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      readable_ = false;
    }
    if (fd_ < 0) error_ = errno;
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (fd_ >= 0) ::close(fd_);
  }

  /// 0, or the errno of the failed open.
  int error() const { return error_; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  /// The path of the file `name` in the directory, as messages show it.
  std::string path_of(std::string_view name) const {
    if (path_ == ".") return std::string(name);
    return path_.ends_with('/') ? path_ + std::string(name) : path_ + "/" + std::string(name);
  }

  /// Flushes the directory, so that the names made or changed in it last.
  void sync() const {
    if (readable_) ::fsync(fd_);
  }

  /// True when its path still names this directory: nobody renamed or replaced it
  /// since it was opened.
  bool still_at_its_path() const {
    struct stat open_info {
    }, path_info{};
    return ::fstat(fd_, &open_info) == 0 && ::stat(path_.c_str(), &path_info) == 0 &&
           open_info.st_dev == path_info.st_dev && open_info.st_ino == path_info.st_ino;
  }

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool readable_ = true;
};

/// Renames `from` to `to`, both in `directory`; returns 0 or the errno of the
/// failure. Unless `replace`, a file that stands at `to` already fails it with
/// EEXIST, checked by the rename itself, so that nothing made meanwhile is lost.
int rename_in(const Directory& directory, const char* from, const char* to, bool replace) {
  int fd = directory.fd();
  if (replace) return ::renameat(fd, from, fd, to) == 0 ? 0 : errno;
  if (::renameat2(fd, from, fd, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse to replace by a rename: a second name, which
  // cannot replace anything, then the first goes.
  if (::linkat(fd, from, fd, to, 0) != 0) return errno;
  ::unlinkat(fd, from, 0);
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

/// A new empty file `.drux-XXXXXX` in a directory. It is removed when the object
/// goes, unless it was renamed or kept; a removal that fails is recorded in
/// `left_behind`. While a registered one waits, a signal handler removes it.
class TemporaryFile {
 public:
  enum class Cleanup : std::uint8_t { by_signal_handler, never_by_signal };

  TemporaryFile(std::shared_ptr<const Directory> directory, Cleanup cleanup, std::vector<LeftBehind>& left_behind)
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
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ < 0) return;
    if (!gone_) {
      HoldSignals hold;
      if (::unlinkat(directory_->fd(), name_, 0) != 0 && errno != ENOENT)
        left_behind_.push_back(LeftBehind{directory_->path_of(name_), errno});
      if (slot_ != nullptr) slot_->set = 0;
    }
    ::close(fd_);
  }

  /// 0, or the errno of the failed creation.
  int error() const { return error_; }
  int fd() const { return fd_; }

  /// Renames the file to `target` in its directory; returns 0 or the errno of the
  /// failed rename. Unless `replace`, a file at `target` fails it with EEXIST.
  int rename_to(const std::string& target, bool replace) {
    HoldSignals hold;
    if (int error = rename_in(*directory_, name_, target.c_str(), replace); error != 0) return error;
    gone_ = true;
    if (slot_ != nullptr) slot_->set = 0;
    return 0;
  }

 private:
  std::shared_ptr<const Directory> directory_;
  std::vector<LeftBehind>& left_behind_;
  TemporarySlot* slot_ = nullptr;
  char name_[kTemporaryNameLength + 1] = {};
  int fd_ = -1;
  int error_ = 0;
  /// Renamed: the object no longer removes the file.
  bool gone_ = false;
};

/// True when the open file `fd` still stands at `path` and is still the file that
/// was read as `read_as`.
bool still_the_file_read(int fd, const std::string& path, const FileIdentity& read_as) {
  struct stat open_info {
  }, path_info{};
  if (!read_as.settled) return false;
  if (::fstat(fd, &open_info) != 0 || ::stat(path.c_str(), &path_info) != 0) return false;
  return open_info.st_dev == path_info.st_dev && open_info.st_ino == path_info.st_ino &&
         posix::identity_of(open_info) == read_as;
}

Unexpected<IoError> changed_error() { return Unexpected(IoError{0, IoError::Kind::changed}); }

using Outcome = Result<FileIdentity, IoError>;

/// Copies the first `size` bytes of `from` into the empty file `to`; returns 0 or
/// the errno of the failure. A file shorter than `size` is copied as it is.
int copy_contents(int from, int to, std::uint64_t size) {
  loff_t in = 0, out = 0;
  while (static_cast<std::uint64_t>(in) < size) {
    ssize_t n = ::copy_file_range(from, &in, to, &out, size - static_cast<std::uint64_t>(in), 0);
    if (n > 0) continue;
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    // The kernel or the file system cannot copy by itself: read and write.
    if (in == 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) break;
    return errno;
  }
  std::string buffer(std::size_t{1} << 20, '\0');
  while (static_cast<std::uint64_t>(in) < size) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - in));
    ssize_t n = ::pread(from, buffer.data(), want, in);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (int error = write_all_at(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)), in); error != 0)
      return error;
    in += n;
  }
  return 0;
}

/// The old text of a file written where it stands, saved whole and flushed as
/// `{file}.drux-saved` beside it. The copy is removed when the object goes, unless
/// it is kept; a removal that fails is recorded in `left_behind`.
class SavedCopy {
 public:
  /// Saves the first `size` bytes of the open file `fd`, named `name` in
  /// `directory`: into a temporary file, flushed, and only then renamed to
  /// `{name}.drux-saved`, so that a copy by that name is always whole.
  static Result<std::unique_ptr<SavedCopy>, IoError> make(int fd, std::uint64_t size,
                                                          std::shared_ptr<const Directory> directory,
                                                          const std::string& name,
                                                          std::vector<LeftBehind>& left_behind) {
    // Never registered with the signal handler: the ending signals are held
    // while a file is written where it stands.
    TemporaryFile copy(directory, TemporaryFile::Cleanup::never_by_signal, left_behind);
    auto cannot_create = [&directory](int error) {
      return Unexpected(IoError{error, IoError::Kind::directory, directory->path()});
    };
    if (copy.error() != 0) return cannot_create(copy.error());
    if (int error = copy_contents(fd, copy.fd(), size); error != 0) return Unexpected(IoError{error});
    if (::fsync(copy.fd()) != 0) return Unexpected(IoError{errno});
    std::string saved = name + std::string(kSavedCopySuffix);
    if (int error = copy.rename_to(saved, false); error != 0) {
      if (error != EEXIST) return cannot_create(error);
      IoError exists{0, IoError::Kind::saved_copy_exists};
      exists.saved = directory->path_of(saved);
      return Unexpected(std::move(exists));
    }
    directory->sync();
    return std::unique_ptr<SavedCopy>(new SavedCopy(std::move(directory), std::move(saved), left_behind));
  }
  SavedCopy(const SavedCopy&) = delete;
  SavedCopy& operator=(const SavedCopy&) = delete;
  ~SavedCopy() {
    if (kept_) return;
    if (::unlinkat(directory_->fd(), name_.c_str(), 0) != 0 && errno != ENOENT)
      left_behind_.push_back(LeftBehind{path(), errno});
    directory_->sync();
  }

  /// The path of the copy, as messages show it.
  std::string path() const { return directory_->path_of(name_); }
  /// Leaves the copy where it stands when the object goes.
  void keep() { kept_ = true; }

 private:
  SavedCopy(std::shared_ptr<const Directory> directory, std::string name, std::vector<LeftBehind>& left_behind)
      : directory_(std::move(directory)), name_(std::move(name)), left_behind_(left_behind) {}

  std::shared_ptr<const Directory> directory_;
  std::string name_;
  std::vector<LeftBehind>& left_behind_;
  bool kept_ = false;
};

/// True when the saved copy of the file `name` stands in `directory`.
bool saved_copy_stands(const Directory& directory, const std::string& name) {
  struct stat info {};
  std::string saved = name + std::string(kSavedCopySuffix);
  return ::fstatat(directory.fd(), saved.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

/// Makes room for `text` in the open file of `old_size` bytes before any of its
/// bytes changes. Returns 0 or the errno of the failure. Without `fallocate`, the
/// text beyond the old end is written there, which takes the new blocks and
/// changes no old byte; `size_made` is then the size that this may have given the
/// file, and the old size otherwise.
int reserve_space(int fd, std::string_view text, std::uint64_t old_size, std::uint64_t& size_made) {
  size_made = old_size;
  int result;
  do {
    result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size()));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  size_made = text.size();
  return write_all_at(fd, text.substr(old_size), static_cast<off_t>(old_size));
}

/// Cuts the open file back to `old_size` after a write where it stands failed
/// before its first old byte changed: what was written past the old end goes, and
/// so does the room reserved there. Only while the size is one that drux gave it
/// (from `old_size` to `size_made`): a file that another process made longer is
/// left as it is.
void give_back(int fd, std::uint64_t old_size, std::uint64_t size_made) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return;
  auto size = static_cast<std::uint64_t>(now.st_size);
  if (size < old_size || size > size_made) return;
  // Also at the same size: that gives back the blocks reserved past the end.
  while (::ftruncate(fd, static_cast<off_t>(old_size)) != 0 && errno == EINTR) {
  }
}

/// Writes `text` into the open, locked file `fd` at `path` (named `name` in
/// `directory`), with the ending signals held until the text is on disk. First the
/// whole old text is saved beside it, then the room for the new text is reserved,
/// then the file is checked once more, and only then is its first byte written.
/// Until then, a failure leaves the file as it was, with its old size. The saved
/// copy goes once the new text is on disk; a failure after the first byte changed
/// keeps it and names it.
Outcome write_where_it_stands(int fd, const std::string& path, const std::shared_ptr<const Directory>& directory,
                              const std::string& name, const FileIdentity& read_as, std::string_view text,
                              std::vector<LeftBehind>& left_behind) {
  HoldSignals hold;
  if (!still_the_file_read(fd, path, read_as)) return changed_error();
  struct stat old {};
  if (::fstat(fd, &old) != 0) return Unexpected(IoError{errno});
  // Writing makes the kernel clear set-id bits and file capabilities.
  std::optional<Attributes> attributes = attributes_of(fd);
  std::uint64_t old_size = read_as.size;

  auto saved = SavedCopy::make(fd, old_size, directory, name, left_behind);
  if (!saved) return Unexpected(std::move(saved).error());
  SavedCopy& copy = **saved;
  // The copy is of the text that was read: an edit while it was made shows here.
  if (!still_the_file_read(fd, path, read_as)) return changed_error();

  std::uint64_t size_made = old_size;
  if (text.size() > old_size) {
    if (int error = reserve_space(fd, text, old_size, size_made); error != 0) {
      give_back(fd, old_size, size_made);
      return Unexpected(IoError{error});
    }
  }
  // The last look before the first byte changes. The reservation changed the
  // file's times; an append meanwhile shows in its size, a replacement in its inode.
  struct stat reserved {
  }, now{};
  if (::fstat(fd, &reserved) != 0 || ::stat(path.c_str(), &now) != 0 ||
      static_cast<std::uint64_t>(reserved.st_size) != size_made || now.st_ino != reserved.st_ino ||
      now.st_dev != reserved.st_dev) {
    give_back(fd, old_size, size_made);
    return changed_error();
  }

  // The text past the old end is in place already when it took the room.
  std::string_view rest = size_made > old_size ? text.substr(0, old_size) : text;
  bool wrote = false;
  int error = write_all_at(fd, rest, 0, &wrote);
  if (error == 0 && text.size() < old_size) {
    wrote = true;
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) error = errno;
  }
  if (error == 0) {
    restore_after_write(fd, old, attributes);
    if (::fsync(fd) != 0) error = errno;
  }
  if (error != 0) {
    if (!wrote && !rest.empty()) {
      give_back(fd, old_size, size_made);
      return Unexpected(IoError{error});
    }
    // The file may be half written: the old text stays beside it.
    copy.keep();
    IoError failed{error};
    failed.saved = copy.path();
    return Unexpected(std::move(failed));
  }
  struct stat written {};
  if (::fstat(fd, &written) != 0) return Unexpected(IoError{errno});
  return posix::identity_of(written);
}

}  // namespace

struct RewriteBatch::OpenDirectories {
  /// The directory at `path`, opened now or earlier in the batch.
  std::shared_ptr<const Directory> open(const std::string& path) {
    auto& directory = by_path[path];
    if (directory == nullptr || directory->error() != 0 || !directory->still_at_its_path())
      directory = std::make_shared<const Directory>(path);
    return directory;
  }

  std::map<std::string, std::shared_ptr<const Directory>> by_path;
};

/// One file of a batch: either done already (`result`), or its new text waiting in
/// `temporary` to be renamed over `target` at the commit.
struct RewriteBatch::Pending {
  Pending() = default;
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() {
    temporary.reset();
    if (old_fd >= 0) ::close(old_fd);
  }

  FileIdentity read_as;
  /// The path that links lead to, its directory and its name there.
  std::string target;
  std::shared_ptr<const Directory> directory;
  std::string name;
  /// The old file, open until the commit; -1 where no file stands yet.
  int old_fd = -1;
  /// Declared before `temporary`, which records in it when it goes.
  std::vector<LeftBehind> left_behind;
  std::unique_ptr<TemporaryFile> temporary;
  bool renamed = false;
  std::optional<Outcome> result;
};

namespace {

/// Takes the exclusive lock on the old file `fd`, held until its write is done (the
/// descriptor closed): a second drux run that writes the file waits, then finds it
/// changed, and a drux run that reads it sees it whole. A run holds one such lock at
/// a time, so that two runs never wait for each other. Anyone who may read the file
/// may lock it, so the wait has a bound: once the run has spent its
/// `kLockWaitBudget`, the file is left alone as `locked`.
std::optional<Outcome> lock_for_write(int fd) {
  if (posix::lock_file(fd, LOCK_EX, kLockWaitBudget)) return std::nullopt;
  return Outcome(Unexpected(IoError{0, IoError::Kind::locked}));
}

/// Writes `text` into a new temporary file beside `pending.target`, with the
/// owner, mode and attributes of the old file (`old`) when there is one. False when
/// the old file is to be written where it stands instead.
Result<bool, IoError> write_new_file(RewriteBatch::Pending& pending, const struct stat& old, std::string_view text) {
  auto temporary = std::make_unique<TemporaryFile>(pending.directory, TemporaryFile::Cleanup::by_signal_handler,
                                                   pending.left_behind);
  if (temporary->error() != 0)
    return Unexpected(IoError{temporary->error(), IoError::Kind::directory, pending.directory->path()});
  int fd = temporary->fd();
  if (int error = write_all_at(fd, text, 0); error != 0) return Unexpected(IoError{error});
  if (pending.old_fd >= 0) {
    auto kept = keep_owner_mode_attributes(pending.old_fd, old, fd);
    if (!kept || !*kept) return kept;
  } else if (::fchmod(fd, default_file_mode()) != 0) {
    return Unexpected(IoError{errno});
  }
  pending.temporary = std::move(temporary);
  return true;
}

/// Opens the directory of `pending.target`, where its new file is made. Nothing,
/// or the outcome of a file that cannot be written: the directory cannot be
/// opened, or the old text of a write that was cut off stands in it.
std::optional<Outcome> open_directory(RewriteBatch::Pending& pending, RewriteBatch::OpenDirectories& directories) {
  std::shared_ptr<const Directory> directory = directories.open(directory_of(pending.target));
  if (directory->error() != 0)
    return Outcome(Unexpected(IoError{directory->error(), IoError::Kind::directory, directory->path()}));
  pending.name = base_name(pending.target);
  if (saved_copy_stands(*directory, pending.name)) {
    IoError exists{0, IoError::Kind::saved_copy_exists};
    exists.saved = directory->path_of(pending.name + std::string(kSavedCopySuffix));
    return Outcome(Unexpected(std::move(exists)));
  }
  pending.directory = std::move(directory);
  return std::nullopt;
}

/// Prepares the rewrite of `path` by `text` into `pending`: a new file waiting for
/// the commit (nothing returned), or the outcome of a file that is done already,
/// failed or written where it stands.
std::optional<Outcome> prepare(RewriteBatch::Pending& pending, RewriteBatch::OpenDirectories& directories,
                               const std::string& path, std::string_view text) {
  const FileIdentity& read_as = pending.read_as;
  if (read_as.exists && !read_as.regular) return Outcome(Unexpected(IoError{0, IoError::Kind::not_regular_file}));
  auto resolved = resolve_write_target(path);
  if (!resolved) return Outcome(Unexpected(resolved.error()));
  const WriteTarget& target = *resolved;
  pending.target = target.path;
  if (!target.exists) {
    if (read_as.exists) return changed_error();
    if (auto refused = open_directory(pending, directories)) return refused;
    // With no old file there is nothing to keep, so the new file never gives way.
    auto made = write_new_file(pending, target.info, text);
    if (!made) return Outcome(Unexpected(std::move(made).error()));
    return std::nullopt;
  }
  if (S_ISDIR(target.info.st_mode)) return Outcome(Unexpected(IoError{EISDIR}));
  if (!S_ISREG(target.info.st_mode)) return Outcome(Unexpected(IoError{0, IoError::Kind::not_regular_file}));
  if (auto refused = open_directory(pending, directories)) return refused;

  // Opened for writing even where a rename will replace it: a file that its user
  // may not write is refused, as writing into it would be. Opened for reading too,
  // to save its old text before it is written where it stands. O_NONBLOCK keeps a
  // FIFO put there meanwhile from holding the open.
  pending.old_fd = posix::open_retrying(target.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  int fd = pending.old_fd;
  if (fd < 0) return Outcome(Unexpected(IoError{errno}));
  struct stat old {};
  if (::fstat(fd, &old) != 0) return Outcome(Unexpected(IoError{errno}));
  if (!S_ISREG(old.st_mode)) return Outcome(Unexpected(IoError{0, IoError::Kind::not_regular_file}));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A file read without its lock is never written over: `locked` while another
  // process still holds the lock, `changed` once it has let go.
  if (read_as.exists && !read_as.settled) {
    if (auto locked = lock_for_write(fd)) return locked;
    return changed_error();
  }
  if (!read_as.exists || !still_the_file_read(fd, target.path, read_as)) return changed_error();

  // A file with other names is shared: renaming a new file over one name would
  // split it from the others, so it is written where it stands.
  if (old.st_nlink == 1) {
    auto made = write_new_file(pending, old, text);
    if (!made) return Outcome(Unexpected(std::move(made).error()));
    if (*made) return std::nullopt;
  }
  if (auto locked = lock_for_write(fd)) return locked;
  return write_where_it_stands(fd, target.path, pending.directory, pending.name, read_as, text, pending.left_behind);
}

/// The whole text of the open file `fd`, read from its start; nothing on failure,
/// with `error` set.
std::optional<std::string> read_back(int fd, int& error) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno;
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  for (std::size_t at = 0; at < text.size();) {
    ssize_t n = ::pread(fd, text.data() + at, text.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return std::nullopt;
    }
    at += static_cast<std::size_t>(n);
  }
  return text;
}

/// Renames the flushed new file of `pending` over its target, if that is still the
/// file that was read. Where a rename cannot replace the file, the new text is
/// written where it stands instead.
Outcome finish(RewriteBatch::Pending& pending) {
  TemporaryFile& temporary = *pending.temporary;
  bool replaces = pending.old_fd >= 0;
  if (replaces) {
    if (auto locked = lock_for_write(pending.old_fd)) return std::move(*locked);
    // The last look before the old file goes: an edit made meanwhile must survive.
    if (!still_the_file_read(pending.old_fd, pending.target, pending.read_as)) return changed_error();
  }
  // Where no file stood, the rename itself refuses to replace one made meanwhile.
  if (int error = temporary.rename_to(pending.name, replaces); error != 0) {
    if (!replaces && error == EEXIST) return changed_error();
    // A directory with the sticky bit lets only a file's owner replace it, and a
    // file mounted over another cannot be replaced at all.
    if (!replaces || (error != EPERM && error != EBUSY)) return Unexpected(IoError{error});
    auto text = read_back(temporary.fd(), error);
    if (!text) return Unexpected(IoError{error});
    pending.temporary.reset();
    return write_where_it_stands(pending.old_fd, pending.target, pending.directory, pending.name, pending.read_as,
                                 *text, pending.left_behind);
  }
  pending.renamed = true;
  struct stat written {};
  if (::fstat(temporary.fd(), &written) != 0) return Unexpected(IoError{errno});
  return posix::identity_of(written);
}

/// How many files a batch keeps pending: each holds three descriptors open (the
/// old file, the new one and their directory), and the rest of the run needs some
/// too.
std::size_t batch_capacity() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kRewriteBatchFiles;
  rlim_t spare = limit.rlim_cur > 64 ? (limit.rlim_cur - 64) / 3 : 1;
  return static_cast<std::size_t>(std::clamp<rlim_t>(spare, 1, kRewriteBatchFiles));
}

}  // namespace

RewriteBatch::RewriteBatch() : directories_(std::make_unique<OpenDirectories>()), capacity_(batch_capacity()) {}

RewriteBatch::~RewriteBatch() = default;

void RewriteBatch::add(const std::string& path, const FileIdentity& read_as, std::string_view text) {
  auto pending = std::make_unique<Pending>();
  pending->read_as = read_as;
  pending->result = prepare(*pending, *directories_, path, text);
  if (pending->result) {
    // Done already: nothing to hold until the commit.
    pending->temporary.reset();
    if (pending->old_fd >= 0) ::close(std::exchange(pending->old_fd, -1));
  }
  pending_.push_back(std::move(pending));
}

bool RewriteBatch::full() const { return pending_.size() >= capacity_; }

void RewriteBatch::flush_new_files() {
  // The writeback of every new file starts first, then each is waited for: the
  // disk works on all of them together, and only drux's own files are flushed,
  // not what other processes left unwritten on the same file system.
  for (auto& pending : pending_) {
    if (pending->result) continue;
    ::sync_file_range(pending->temporary->fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  for (auto& pending : pending_) {
    if (pending->result || ::fsync(pending->temporary->fd()) == 0) continue;
    pending->result = Outcome(Unexpected(IoError{errno}));
    pending->temporary.reset();
  }
}

std::vector<RewriteOutcome> RewriteBatch::commit() {
  flush_new_files();
  std::vector<const Directory*> directories;
  for (auto& pending : pending_) {
    if (pending->result) continue;
    pending->result = finish(*pending);
    // Lets go of the lock before the next file's is taken.
    if (pending->old_fd >= 0) ::close(std::exchange(pending->old_fd, -1));
    if (pending->renamed) directories.push_back(pending->directory.get());
  }
  // The renames reach the disk with their directories, each flushed once.
  auto by_path = [](const Directory* a, const Directory* b) { return a->path() < b->path(); };
  auto same_path = [](const Directory* a, const Directory* b) { return a->path() == b->path(); };
  std::sort(directories.begin(), directories.end(), by_path);
  directories.erase(std::unique(directories.begin(), directories.end(), same_path), directories.end());
  for (const Directory* directory : directories) directory->sync();

  std::vector<RewriteOutcome> outcomes;
  outcomes.reserve(pending_.size());
  for (auto& pending : pending_) {
    pending->temporary.reset();
    outcomes.push_back(RewriteOutcome{std::move(*pending->result), std::move(pending->left_behind)});
  }
  pending_.clear();
  directories_->by_path.clear();
  return outcomes;
}

RewriteOutcome rewrite_file(const std::string& path, const FileIdentity& read_as, std::string_view text) {
  RewriteBatch batch;
  batch.add(path, read_as, text);
  return std::move(batch.commit().front());
}

std::optional<std::string> saved_copy_beside(const std::string& path) {
  auto target = follow_links(path);
  if (!target) return std::nullopt;
  std::string saved = target->path + std::string(kSavedCopySuffix);
  struct stat info {};
  if (::lstat(saved.c_str(), &info) != 0) return std::nullopt;
  return saved;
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
