// Rewriting a file safely: by a new file renamed over it, or where it stands.

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/file_io.hpp"
#include "io/posix_file.hpp"

namespace drux {
namespace {

// The temporary files that rewrites are filling, for a signal handler to remove:
// one slot for each file that a batch may keep pending. A slot changes only while
// the ending signals are held, so a handler never sees a name half copied, nor a
// name that is not (or no longer) drux's own file.
struct TemporarySlot {
  char path[PATH_MAX];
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
    for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

/// Writes all of `text` to `fd` from `offset` on; returns 0 or the errno of the
/// failed write.
int write_all_at(int fd, std::string_view text, off_t offset) {
  while (!text.empty()) {
    ssize_t n = ::pwrite(fd, text.data(), text.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return 0;
}

/// False when the symbolic link with status `link`, found in `directory`, is not
/// to be followed: the directory is world-writable with the sticky bit, and the
/// link is owned neither by the user running drux nor by the directory's owner, so
/// another user may have put it there to lead a write elsewhere. The kernel has the
/// same rule for links it follows, but drux follows them itself, and the rule may
/// be switched off.
Result<bool, IoError> may_follow(const struct stat& link, const std::string& directory) {
  struct stat parent {};
  if (::stat(directory.c_str(), &parent) != 0) return Unexpected(IoError{errno});
  if ((parent.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return link.st_uid == ::geteuid() || link.st_uid == parent.st_uid;
}

/// The text of the symbolic link at `path`; nothing, with errno set, when it
/// cannot be read.
std::optional<std::string> read_link(const std::string& path) {
  std::string link(PATH_MAX, '\0');
  ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
  if (n < 0) return std::nullopt;
  link.resize(static_cast<std::size_t>(n));
  return link;
}

/// Pushes the names of `path` on `names`, the first on top (at the back).
void push_names(std::string_view path, std::vector<std::string>& names) {
  std::size_t end = path.size();
  while (end > 0) {
    std::size_t slash = path.rfind('/', end - 1);
    std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    if (start < end) names.emplace_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

/// Walks `path` name by name as the kernel resolves it; nothing when every symbolic
/// link on the way may be followed, else `unsafe_link` (naming the link as reached
/// from `path`) for the first that `may_follow` refuses: one that `path` ends in,
/// one of a directory on the way, or one that another link leads to. Stops where
/// the path leads to nothing that can be looked at: no link lies beyond, or the
/// write fails there.
std::optional<IoError> check_links_on_the_way(const std::string& path) {
  // Grows only by names that are no link, so it never holds one: ".." in it is
  // the parent it names.
  std::string reached = path.starts_with('/') ? "/" : "";
  std::vector<std::string> names;
  push_names(path, names);
  for (int links = 0; !names.empty();) {
    std::string name = std::move(names.back());
    names.pop_back();
    if (name == ".") continue;
    std::size_t slash = reached.rfind('/');
    std::string_view last =
        slash == std::string::npos ? std::string_view(reached) : std::string_view(reached).substr(slash + 1);
    if (name == ".." && !last.empty() && last != "..") {
      reached.resize(slash == std::string::npos ? 0 : std::max<std::size_t>(slash, 1));
      continue;
    }
    std::string next = reached;
    if (!next.empty() && !next.ends_with('/')) next += '/';
    next += name;
    struct stat info {};
    if (::lstat(next.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISLNK(info.st_mode)) {
      reached = std::move(next);
      continue;
    }
    if (++links > 40) return IoError{ELOOP};
    auto allowed = may_follow(info, reached.empty() ? "." : reached);
    if (!allowed) return allowed.error();
    if (!*allowed) return IoError{0, IoError::Kind::unsafe_link, {}, next};
    std::optional<std::string> link = read_link(next);
    if (!link) return std::nullopt;
    // assign(1, '/') rather than = "/": GCC 12 warns of an overlapping copy in the latter.
    if (link->starts_with('/')) reached.assign(1, '/');
    push_names(*link, names);
  }
  return std::nullopt;
}

/// Where a write lands: the path that links lead to, and what stands there now.
struct WriteTarget {
  std::string path;
  bool exists = false;
  struct stat info {};
};

/// Follows `path` link by link to the file that it finally names; `path` itself
/// when it is not a link. A link to nothing leads to the path where its file
/// would be created. A link that `may_follow` refuses, on the way or at the end,
/// fails with `unsafe_link`.
Result<WriteTarget, IoError> resolve_write_target(const std::string& path) {
  if (auto refused = check_links_on_the_way(path)) return Unexpected(std::move(*refused));
  WriteTarget target{path};
  for (int hops = 0;; ++hops) {
    if (::lstat(target.path.c_str(), &target.info) != 0) {
      if (errno == ENOENT) return target;
      return Unexpected(IoError{errno});
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.exists = true;
      return target;
    }
    if (hops == 40) return Unexpected(IoError{ELOOP});
    std::optional<std::string> link = read_link(target.path);
    if (!link) return Unexpected(IoError{errno});
    std::size_t slash = target.path.rfind('/');
    if (link->starts_with('/') || slash == std::string::npos)
      target.path = std::move(*link);
    else
      target.path = target.path.substr(0, slash + 1) + *link;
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

/// A new empty file beside the one to replace, named `.drux-XXXXXX`. It is removed
/// when the object goes, unless it was renamed over its target or kept. While a
/// registered one waits, a signal handler removes it.
class TemporaryFile {
 public:
  enum class Cleanup : std::uint8_t { by_signal_handler, never_by_signal };

  TemporaryFile(const std::string& directory, Cleanup cleanup) {
    // A short name of its own, so that a long file name cannot make it too long.
    std::string pattern = directory + "/.drux-XXXXXX";
    if (pattern.size() >= PATH_MAX) {
      error_ = ENAMETOOLONG;
      return;
    }
    HoldSignals hold;
    if (cleanup == Cleanup::by_signal_handler) {
      for (std::size_t i = 0; i < kRewriteBatchFiles && slot_ == nullptr; ++i)
        if (!g_temporary_slots[i].set) slot_ = &g_temporary_slots[i];
      if (slot_ == nullptr) {
        error_ = EMFILE;
        return;
      }
    }
    path_ = pattern;
    do {
      fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    if (slot_ != nullptr) {
      std::memcpy(slot_->path, path_.c_str(), path_.size() + 1);
      slot_->set = 1;
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ < 0) return;
    if (!gone_) {
      HoldSignals hold;
      ::unlink(path_.c_str());
      if (slot_ != nullptr) slot_->set = 0;
    }
    ::close(fd_);
  }

  /// 0, or the errno of the failed creation.
  int error() const { return error_; }
  int fd() const { return fd_; }

  /// Renames the file over `target`; returns 0 or the errno of the failed rename.
  int rename_to(const std::string& target) {
    HoldSignals hold;
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    gone_ = true;
    if (slot_ != nullptr) slot_->set = 0;
    return 0;
  }

  /// Leaves the file where it stands when the object goes.
  void keep() { gone_ = true; }

 private:
  std::string path_;
  TemporarySlot* slot_ = nullptr;
  int fd_ = -1;
  int error_ = 0;
  /// Renamed or kept: the object no longer removes the file.
  bool gone_ = false;
};

/// The names of the extended attributes of `fd`; nothing when they cannot be
/// listed. A file system without extended attributes lists none.
std::optional<std::vector<std::string>> attribute_names(int fd) {
  // The list may grow between asking for its size and reading it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    ssize_t n = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
    if (n < 0) {
      if (errno == ERANGE) continue;
      return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
      std::size_t end = list.find('\0', at);
      if (end == std::string::npos) end = static_cast<std::size_t>(n);
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }
  return std::nullopt;
}

/// The value of the extended attribute `name` of `fd`; nothing when it cannot be read.
std::optional<std::string> attribute_value(int fd, const std::string& name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    ssize_t n = size == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (n < 0) {
      if (errno == ERANGE) continue;
      return std::nullopt;
    }
    value.resize(static_cast<std::size_t>(n));
    return value;
  }
  return std::nullopt;
}

/// Gives `to` exactly the extended attributes of `from`: ACLs, security labels and
/// user attributes alike. False when one cannot be read, set or removed.
bool copy_attributes(int from, int to) {
  auto names = attribute_names(from);
  auto present = attribute_names(to);
  if (!names || !present) return false;
  // A new file may have been given attributes of its own, such as the ACL that
  // its directory hands down.
  for (const std::string& name : *present) {
    if (std::find(names->begin(), names->end(), name) == names->end() && ::fremovexattr(to, name.c_str()) != 0)
      return false;
  }
  for (const std::string& name : *names) {
    auto value = attribute_value(from, name);
    if (!value) return false;
    // An equal value is left alone: setting it may need rights that keeping it does not.
    if (std::find(present->begin(), present->end(), name) != present->end() && attribute_value(to, name) == value)
      continue;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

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

/// The old file's extended attributes, names with values, taken before a write
/// that may make the kernel drop some of them.
using Attributes = std::vector<std::pair<std::string, std::string>>;

std::optional<Attributes> attributes_of(int fd) {
  auto names = attribute_names(fd);
  if (!names) return std::nullopt;
  Attributes attributes;
  for (std::string& name : *names) {
    auto value = attribute_value(fd, name);
    if (!value) return std::nullopt;
    attributes.emplace_back(std::move(name), std::move(*value));
  }
  return attributes;
}

/// Gives the file `fd`, just written, back the mode `old` and the attributes that
/// the write made the kernel clear (set-id bits, file capabilities). Where its user
/// may not, the file stays as any write would have left it.
void restore_after_write(int fd, const struct stat& old, const std::optional<Attributes>& attributes) {
  struct stat now {};
  if (::fstat(fd, &now) == 0 && (now.st_mode & 07777) != (old.st_mode & 07777) && ::fchmod(fd, old.st_mode & 07777)) {
    // Only a file's owner (or root) may set its mode.
  }
  if (!attributes) return;
  for (const auto& [name, value] : *attributes) {
    if (attribute_value(fd, name) != value && ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      // Setting a file capability needs privileges that keeping it does not.
    }
  }
}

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

/// Flushes the directory `directory`, so that the names made or changed in it last.
void sync_directory(const std::string& directory) {
  posix::Descriptor directory_fd(posix::open_retrying(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory_fd.get() >= 0) ::fsync(directory_fd.get());
}

/// Makes room for `text` in the open file of `old_size` bytes before any of its
/// bytes changes. Returns 0 or the errno of the failure, with the file unchanged;
/// sets `tail_written` when the text beyond the old end is already in place.
int reserve_space(int fd, std::string_view text, std::uint64_t old_size, bool& tail_written) {
  int result;
  do {
    result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size()));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // Without fallocate, the text beyond the old end goes first: it takes the new
  // blocks and changes no old byte, and is cut off again when it does not fit.
  int error = write_all_at(fd, text.substr(old_size), static_cast<off_t>(old_size));
  if (error != 0) {
    if (::ftruncate(fd, static_cast<off_t>(old_size)) != 0) {
      // The old bytes are whole either way; only the cut-off tail may stay.
    }
    return error;
  }
  tail_written = true;
  return 0;
}

/// Writes `text` into the open, locked file `fd` at `path`, with the ending signals
/// held until the text is on disk. Before a byte changes, the room for the text is
/// reserved and the old text is saved, flushed, in a temporary file beside it; that
/// copy goes once the new text is on disk, so a kill or a power loss halfway leaves
/// the whole old text there. A failure after the first byte changed keeps it too.
Outcome write_where_it_stands(int fd, const std::string& path, const FileIdentity& read_as, std::string_view text) {
  HoldSignals hold;
  if (!still_the_file_read(fd, path, read_as)) return changed_error();
  struct stat old {};
  if (::fstat(fd, &old) != 0) return Unexpected(IoError{errno});
  // Writing makes the kernel clear set-id bits and file capabilities.
  std::optional<Attributes> attributes = attributes_of(fd);
  std::string directory = directory_of(path);
  // Never registered: a handler must not remove the old text while the new one is
  // being written, and the signals are held anyway.
  TemporaryFile saved(directory, TemporaryFile::Cleanup::never_by_signal);
  if (saved.error() != 0) return Unexpected(IoError{saved.error(), IoError::Kind::directory, directory});

  std::uint64_t old_size = read_as.size;
  bool tail_written = false;
  if (text.size() > old_size) {
    if (int error = reserve_space(fd, text, old_size, tail_written); error != 0) return Unexpected(IoError{error});
  }
  // The reservation changes the file's times, so what the file is after it is what
  // must hold until the write; an append meanwhile shows in the size.
  struct stat reserved {};
  if (::fstat(fd, &reserved) != 0) return Unexpected(IoError{errno});
  if (static_cast<std::uint64_t>(reserved.st_size) != (tail_written ? text.size() : old_size)) return changed_error();

  if (int error = copy_contents(fd, saved.fd(), old_size); error != 0) return Unexpected(IoError{error});
  if (::fsync(saved.fd()) != 0) return Unexpected(IoError{errno});
  sync_directory(directory);
  // The last look before the first byte changes: an edit made while the room was
  // reserved and the old text saved must survive. A process that takes no lock can
  // still write during the write itself.
  if (!still_the_file_read(fd, path, posix::identity_of(reserved))) return changed_error();

  std::string_view rest = tail_written ? text.substr(0, old_size) : text;
  int error = write_all_at(fd, rest, 0);
  if (error == 0 && text.size() < old_size && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) error = errno;
  if (error == 0) {
    restore_after_write(fd, old, attributes);
    if (::fsync(fd) != 0) error = errno;
  }
  if (error != 0) {
    // The file may be half written: the old text stays beside it.
    saved.keep();
    return Unexpected(IoError{error});
  }
  struct stat written {};
  if (::fstat(fd, &written) != 0) return Unexpected(IoError{errno});
  return posix::identity_of(written);
}

/// Gives the new file `to`, which holds its text already, the owner, permission
/// bits and extended attributes of the old file `from` (of status `old`): after
/// the data, since a write makes the kernel clear set-id bits and file
/// capabilities. False when the new file cannot keep them all, so that the old file
/// is to be written where it stands instead.
Result<bool, IoError> keep_owner_mode_attributes(int from, const struct stat& old, int to) {
  struct stat made {};
  if (::fstat(to, &made) != 0) return Unexpected(IoError{errno});
  // Owner first: a change of owner clears set-id bits and some attributes.
  // Keeping another user's ownership needs privileges that a normal user lacks.
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(to, old.st_uid, old.st_gid) != 0)
    return false;
  if (::fchmod(to, old.st_mode & 07777) != 0) return Unexpected(IoError{errno});
  return copy_attributes(from, to);
}

}  // namespace

/// One file of a batch: either done already (`result`), or its new text waiting in
/// `temporary` to be renamed over `target` at the commit.
struct RewriteBatch::Pending {
  Pending() = default;
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() {
    if (old_fd >= 0) ::close(old_fd);
  }

  FileIdentity read_as;
  /// The path that links lead to.
  std::string target;
  /// The old file, open until the commit; -1 where no file stands yet.
  int old_fd = -1;
  std::unique_ptr<TemporaryFile> temporary;
  bool renamed = false;
  std::optional<Outcome> result;
};

namespace {

/// Takes the exclusive lock on the old file `fd`, held until its write is done (the
/// descriptor closed): a second drux run that writes the file waits, then finds it
/// changed, and a drux run that reads it sees it whole. A run holds one such lock at
/// a time, so that two runs never wait for each other. Anyone who may read the file
/// may lock it, so the wait has a bound: past `kWriteLockPatience` the file is left
/// alone as `locked`.
std::optional<Outcome> lock_for_write(int fd) {
  if (posix::lock_file(fd, LOCK_EX, kWriteLockPatience)) return std::nullopt;
  return Outcome(Unexpected(IoError{0, IoError::Kind::locked}));
}

/// Writes `text` into a new temporary file beside `pending.target`, with the
/// owner, mode and attributes of the old file (`old`) when there is one. False when
/// the old file is to be written where it stands instead.
Result<bool, IoError> write_new_file(RewriteBatch::Pending& pending, const struct stat& old, std::string_view text) {
  std::string directory = directory_of(pending.target);
  auto temporary = std::make_unique<TemporaryFile>(directory, TemporaryFile::Cleanup::by_signal_handler);
  if (temporary->error() != 0) return Unexpected(IoError{temporary->error(), IoError::Kind::directory, directory});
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

/// Prepares the rewrite of `path` by `text` into `pending`: a new file waiting for
/// the commit (nothing returned), or the outcome of a file that is done already,
/// failed or written where it stands.
std::optional<Outcome> prepare(RewriteBatch::Pending& pending, const std::string& path, std::string_view text) {
  const FileIdentity& read_as = pending.read_as;
  if (read_as.exists && !read_as.regular) return Outcome(Unexpected(IoError{0, IoError::Kind::not_regular_file}));
  auto resolved = resolve_write_target(path);
  if (!resolved) return Outcome(Unexpected(resolved.error()));
  const WriteTarget& target = *resolved;
  pending.target = target.path;
  if (!target.exists) {
    if (read_as.exists) return changed_error();
    // With no old file there is nothing to keep, so the new file never gives way.
    auto made = write_new_file(pending, target.info, text);
    if (!made) return Outcome(Unexpected(std::move(made).error()));
    return std::nullopt;
  }
  if (S_ISDIR(target.info.st_mode)) return Outcome(Unexpected(IoError{EISDIR}));
  if (!S_ISREG(target.info.st_mode)) return Outcome(Unexpected(IoError{0, IoError::Kind::not_regular_file}));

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
  return write_where_it_stands(fd, target.path, read_as, text);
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
  if (pending.old_fd >= 0) {
    if (auto locked = lock_for_write(pending.old_fd)) return std::move(*locked);
  }
  // The last look before the old file goes: an edit made meanwhile must survive.
  struct stat now {};
  bool unchanged = pending.old_fd >= 0 ? still_the_file_read(pending.old_fd, pending.target, pending.read_as)
                                       : ::lstat(pending.target.c_str(), &now) != 0;
  if (!unchanged) return changed_error();
  if (int error = temporary.rename_to(pending.target); error != 0) {
    // A directory with the sticky bit lets only a file's owner replace it, and a
    // file mounted over another cannot be replaced at all.
    if (pending.old_fd < 0 || (error != EPERM && error != EBUSY)) return Unexpected(IoError{error});
    auto text = read_back(temporary.fd(), error);
    if (!text) return Unexpected(IoError{error});
    pending.temporary.reset();
    return write_where_it_stands(pending.old_fd, pending.target, pending.read_as, *text);
  }
  pending.renamed = true;
  struct stat written {};
  if (::fstat(temporary.fd(), &written) != 0) return Unexpected(IoError{errno});
  return posix::identity_of(written);
}

/// True when `syncfs` reports a failed write of any file of the file system since
/// the descriptor it is given was opened, as Linux does from 5.8 on. Before, it
/// reported nothing, and only a flush of each file tells.
bool syncfs_reports_errors() {
  static const bool reports = [] {
    utsname names{};
    unsigned major = 0, minor = 0;
    if (::uname(&names) != 0 || std::sscanf(names.release, "%u.%u", &major, &minor) != 2) return false;
    return major > 5 || (major == 5 && minor >= 8);
  }();
  return reports;
}

/// How many files a batch keeps pending: each holds two descriptors open (the old
/// file and the new one), and the rest of the run needs some too.
std::size_t batch_capacity() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kRewriteBatchFiles;
  rlim_t spare = limit.rlim_cur > 64 ? (limit.rlim_cur - 64) / 2 : 1;
  return static_cast<std::size_t>(std::clamp<rlim_t>(spare, 1, kRewriteBatchFiles));
}

}  // namespace

RewriteBatch::RewriteBatch() : capacity_(batch_capacity()) {}

RewriteBatch::~RewriteBatch() = default;

void RewriteBatch::add(const std::string& path, const FileIdentity& read_as, std::string_view text) {
  auto pending = std::make_unique<Pending>();
  pending->read_as = read_as;
  pending->result = prepare(*pending, path, text);
  if (pending->result) {
    // Done already: nothing to hold until the commit.
    pending->temporary.reset();
    if (pending->old_fd >= 0) ::close(std::exchange(pending->old_fd, -1));
  }
  pending_.push_back(std::move(pending));
}

bool RewriteBatch::full() const { return pending_.size() >= capacity_; }

void RewriteBatch::flush_new_files() {
  // One flush of each file system takes every new text of the batch to the disk at
  // once. It goes through the first new file made there, opened before any other
  // was written, so that it reports a failed write of any of them.
  std::vector<std::pair<dev_t, int>> file_systems;
  for (auto& pending : pending_) {
    if (pending->result) continue;
    struct stat info {};
    if (::fstat(pending->temporary->fd(), &info) != 0) continue;
    auto same = [&info](const auto& file_system) { return file_system.first == info.st_dev; };
    if (std::none_of(file_systems.begin(), file_systems.end(), same))
      file_systems.emplace_back(info.st_dev, pending->temporary->fd());
  }
  std::vector<dev_t> failed;
  for (const auto& [device, fd] : file_systems)
    if (!syncfs_reports_errors() || ::syncfs(fd) != 0) failed.push_back(device);
  if (failed.empty()) return;
  // Each file's own flush tells which of them failed, if any did.
  for (auto& pending : pending_) {
    if (pending->result) continue;
    struct stat info {};
    if (::fstat(pending->temporary->fd(), &info) == 0 &&
        std::find(failed.begin(), failed.end(), info.st_dev) == failed.end())
      continue;
    if (::fsync(pending->temporary->fd()) == 0) continue;
    pending->result = Outcome(Unexpected(IoError{errno}));
    pending->temporary.reset();
  }
}

std::vector<Result<FileIdentity, IoError>> RewriteBatch::commit() {
  flush_new_files();
  std::vector<std::string> directories;
  for (auto& pending : pending_) {
    if (pending->result) continue;
    pending->result = finish(*pending);
    // Lets go of the lock before the next file's is taken.
    if (pending->old_fd >= 0) ::close(std::exchange(pending->old_fd, -1));
    if (pending->renamed) directories.push_back(directory_of(pending->target));
  }
  // The renames reach the disk with their directories, each flushed once.
  std::sort(directories.begin(), directories.end());
  directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
  for (const std::string& directory : directories) sync_directory(directory);

  std::vector<Outcome> results;
  results.reserve(pending_.size());
  for (auto& pending : pending_) results.push_back(std::move(*pending->result));
  pending_.clear();
  return results;
}

Result<FileIdentity, IoError> rewrite_file(const std::string& path, const FileIdentity& read_as,
                                           std::string_view text) {
  RewriteBatch batch;
  batch.add(path, read_as, text);
  return std::move(batch.commit().front());
}

void remove_unfinished_temporary_files() noexcept {
  for (TemporarySlot& slot : g_temporary_slots)
    if (slot.set) ::unlink(slot.path);
}

}  // namespace drux
