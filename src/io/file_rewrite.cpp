// Rewriting a file safely: by a new file renamed over it, or where it stands.

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/file_attributes.hpp"
#include "io/file_io.hpp"
#include "io/posix_file.hpp"
#include "io/rewrite_parts.hpp"
#include "io/write_in_place.hpp"
#include "io/write_target.hpp"

namespace drux {
namespace {

mode_t default_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

struct RewriteBatch::OpenDirectories {
  /// The directory at `path`, opened now or earlier in the batch: the one of that
  /// device and inode where it still is, else whatever stands at `path` now.
  std::shared_ptr<const Directory> open(const std::string& path, dev_t device, ino_t inode) {
    auto& directory = by_path[path];
    if (directory == nullptr || !directory->is(device, inode)) directory = std::make_shared<const Directory>(path);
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
  /// The text that was read, which the file must still hold when it is replaced.
  std::string read_text;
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

/// Opens the directory of `target`, where its new file is made and through which
/// the old file is reached from now on. Nothing, or the outcome of a file that
/// cannot be written: the directory cannot be opened, it is no longer the
/// directory that the check of the links on the way found (`changed`).
std::optional<Outcome> open_directory(RewriteBatch::Pending& pending, RewriteBatch::OpenDirectories& directories,
                                      const WriteTarget& target) {
  std::shared_ptr<const Directory> directory =
      directories.open(directory_of(target.path), target.directory_device, target.directory_inode);
  if (directory->error() != 0)
    return Outcome(Unexpected(IoError{directory->error(), IoError::Kind::directory, directory->path()}));
  if (!directory->is(target.directory_device, target.directory_inode)) return changed_error();
  pending.name = base_name(pending.target);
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
    if (auto refused = open_directory(pending, directories, target)) return refused;
    // With no old file there is nothing to keep, so the new file never gives way.
    auto made = write_new_file(pending, target.info, text);
    if (!made) return Outcome(Unexpected(std::move(made).error()));
    return std::nullopt;
  }
  if (S_ISDIR(target.info.st_mode)) return Outcome(Unexpected(IoError{EISDIR}));
  if (!S_ISREG(target.info.st_mode)) return Outcome(Unexpected(IoError{0, IoError::Kind::not_regular_file}));
  if (auto refused = open_directory(pending, directories, target)) return refused;

  // Opened for writing even where a rename will replace it: a file that its user
  // may not write is refused, as writing into it would be. Opened for reading too,
  // to save its old text before it is written where it stands. O_NONBLOCK keeps a
  // FIFO put there meanwhile from holding the open. Its name is not followed: the
  // check found a file there, so a link there now was put there meanwhile.
  do {
    pending.old_fd = ::openat(pending.directory->fd(), pending.name.c_str(),
                              O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  } while (pending.old_fd < 0 && errno == EINTR);
  int fd = pending.old_fd;
  if (fd < 0 && errno == ELOOP) return changed_error();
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
  if (!read_as.exists || !still_the_file_read(fd, *pending.directory, pending.name, read_as)) return changed_error();

  // A file with other names is shared: renaming a new file over one name would
  // split it from the others, so it is written where it stands.
  if (old.st_nlink == 1) {
    auto made = write_new_file(pending, old, text);
    if (!made) return Outcome(Unexpected(std::move(made).error()));
    if (*made) return std::nullopt;
  }
  if (auto locked = lock_for_write(fd)) return locked;
  return write_where_it_stands(fd, pending.directory, pending.name, read_as, pending.read_text, text,
                               pending.left_behind);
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
    if (auto refused = saved_copy_refusal(pending.old_fd, *pending.directory, pending.name, false))
      return Unexpected(std::move(*refused));
    // The last look before the old file goes: an edit made meanwhile must survive.
    if (!still_the_same(pending.old_fd, *pending.directory, pending.name, pending.read_as, pending.read_text))
      return changed_error();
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
    return write_where_it_stands(pending.old_fd, pending.directory, pending.name, pending.read_as, pending.read_text,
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

void RewriteBatch::add(const std::string& path, const FileIdentity& read_as, std::string_view read_text,
                       std::string_view text) {
  auto pending = std::make_unique<Pending>();
  pending->read_as = read_as;
  pending->read_text = read_text;
  pending->result = prepare(*pending, *directories_, path, text);
  if (pending->result) {
    // Done already: nothing to hold until the commit.
    std::string().swap(pending->read_text);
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
  for (auto& pending : pending_) {
    if (pending->result) continue;
    pending->result = finish(*pending);
    // Lets go of the lock before the next file's is taken.
    if (pending->old_fd >= 0) ::close(std::exchange(pending->old_fd, -1));
  }
  // The renames reach the disk with their directories, each flushed once. A file
  // whose directory could not be flushed was replaced, but may not stay so.
  std::map<std::string, int> flushed;
  for (auto& pending : pending_) {
    if (!pending->renamed) continue;
    auto [directory, first] = flushed.try_emplace(pending->directory->path(), 0);
    if (first) directory->second = pending->directory->sync();
    if (directory->second != 0)
      pending->result = Outcome(Unexpected(IoError{directory->second, IoError::Kind::not_flushed}));
  }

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

RewriteOutcome rewrite_file(const std::string& path, const FileIdentity& read_as, std::string_view read_text,
                            std::string_view text) {
  RewriteBatch batch;
  batch.add(path, read_as, read_text, text);
  return std::move(batch.commit().front());
}

}  // namespace drux
