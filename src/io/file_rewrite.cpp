// Rewriting a file safely: by a new file renamed over it, or where it stands.

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "io/file_io.hpp"
#include "io/posix_file.hpp"

namespace drux {
namespace {

// The temporary file that a rewrite is filling, for a signal handler to remove.
// Both change only while the ending signals are held, so a handler never sees a
// name half copied, nor a name that is not (or no longer) drux's own file.
char g_temporary_path[PATH_MAX];
volatile sig_atomic_t g_temporary_set = 0;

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
/// from `path`) for the first that `may_follow` refuses: one that `path` ends in, one of a directory on
/// the way, or one that another link leads to. Stops where the path leads to
/// nothing that can be looked at: no link lies beyond, or the write fails there.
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
    std::string link(PATH_MAX, '\0');
    ssize_t n = ::readlink(next.c_str(), link.data(), link.size());
    if (n < 0) return std::nullopt;
    link.resize(static_cast<std::size_t>(n));
    if (link.starts_with('/')) reached = "/";
    push_names(link, names);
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
    std::string link(PATH_MAX, '\0');
    ssize_t n = ::readlink(target.path.c_str(), link.data(), link.size());
    if (n < 0) return Unexpected(IoError{errno});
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

/// A new empty file beside the one to replace. It is removed when the object goes,
/// unless it was renamed over its target; a signal handler removes it meanwhile.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& directory) {
    // A short name of its own, so that a long file name cannot make it too long.
    std::string pattern = directory + "/.drux-XXXXXX";
    if (pattern.size() >= sizeof g_temporary_path) {
      error_ = ENAMETOOLONG;
      return;
    }
    HoldSignals hold;
    std::memcpy(g_temporary_path, pattern.c_str(), pattern.size() + 1);
    do {
      fd_ = ::mkostemp(g_temporary_path, O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    path_ = g_temporary_path;
    g_temporary_set = 1;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ < 0) return;
    if (!renamed_) {
      HoldSignals hold;
      ::unlink(path_.c_str());
      g_temporary_set = 0;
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
    renamed_ = true;
    g_temporary_set = 0;
    return 0;
  }

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool renamed_ = false;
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

/// What a replacement by a new file left: the identity of the file as written, or
/// nothing when the replacement gave way and the file is to be written where it
/// stands instead.
using Replaced = std::optional<FileIdentity>;

/// Replaces `target` by a new file holding `text`. `old_fd` is the open, locked
/// old file (with its status `old`), or -1 where no file stands yet.
Result<Replaced, IoError> replace_by_new_file(const std::string& target, int old_fd, const struct stat& old,
                                              const FileIdentity& read_as, std::string_view text) {
  std::string directory = directory_of(target);
  TemporaryFile temporary(directory);
  if (temporary.error() != 0) return Unexpected(IoError{temporary.error(), IoError::Kind::directory, directory});
  int fd = temporary.fd();
  if (old_fd >= 0) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return Unexpected(IoError{errno});
    // Owner first: a change of owner clears set-id bits and some attributes.
    // Keeping another user's ownership needs privileges that a normal user lacks.
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
      return Replaced();
    if (::fchmod(fd, old.st_mode & 07777) != 0) return Unexpected(IoError{errno});
    if (!copy_attributes(old_fd, fd)) return Replaced();
  } else if (::fchmod(fd, default_file_mode()) != 0) {
    return Unexpected(IoError{errno});
  }
  if (int error = write_all_at(fd, text, 0); error != 0) return Unexpected(IoError{error});
  if (::fsync(fd) != 0) return Unexpected(IoError{errno});

  // The last look before the old file goes: an edit made meanwhile must survive.
  struct stat now {};
  bool unchanged = old_fd >= 0 ? still_the_file_read(old_fd, target, read_as) : ::lstat(target.c_str(), &now) != 0;
  if (!unchanged) return changed_error();
  if (int error = temporary.rename_to(target); error != 0) {
    // A directory with the sticky bit lets only a file's owner replace it.
    if (old_fd >= 0 && error == EPERM) return Replaced();
    return Unexpected(IoError{error});
  }
  struct stat written {};
  if (::fstat(fd, &written) != 0) return Unexpected(IoError{errno});
  // The rename itself reaches the disk with the directory.
  posix::Descriptor directory_fd(posix::open_retrying(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory_fd.get() >= 0) ::fsync(directory_fd.get());
  return Replaced(posix::identity_of(written));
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

/// Writes `text` into the open, locked file `fd` at `path`: the space first, then
/// the bytes, with the ending signals held until the text is on disk.
Result<FileIdentity, IoError> write_where_it_stands(int fd, const std::string& path, const FileIdentity& read_as,
                                                    std::string_view text) {
  HoldSignals hold;
  if (!still_the_file_read(fd, path, read_as)) return changed_error();
  std::uint64_t old_size = read_as.size;
  bool tail_written = false;
  if (text.size() > old_size) {
    if (int error = reserve_space(fd, text, old_size, tail_written); error != 0) return Unexpected(IoError{error});
  }
  std::string_view rest = tail_written ? text.substr(0, old_size) : text;
  if (int error = write_all_at(fd, rest, 0); error != 0) return Unexpected(IoError{error});
  if (text.size() < old_size && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0)
    return Unexpected(IoError{errno});
  if (::fsync(fd) != 0) return Unexpected(IoError{errno});
  struct stat written {};
  if (::fstat(fd, &written) != 0) return Unexpected(IoError{errno});
  return posix::identity_of(written);
}

}  // namespace

Result<FileIdentity, IoError> rewrite_file(const std::string& path, const FileIdentity& read_as,
                                           std::string_view text) {
  if (read_as.exists && !read_as.regular) return Unexpected(IoError{0, IoError::Kind::not_regular_file});
  auto resolved = resolve_write_target(path);
  if (!resolved) return Unexpected(resolved.error());
  const WriteTarget& target = *resolved;
  if (!target.exists) {
    if (read_as.exists) return changed_error();
    // With no old file there is nothing to keep, so the new file never gives way.
    auto created = replace_by_new_file(target.path, -1, target.info, read_as, text);
    if (!created) return Unexpected(created.error());
    return created->value();
  }
  if (S_ISDIR(target.info.st_mode)) return Unexpected(IoError{EISDIR});
  if (!S_ISREG(target.info.st_mode)) return Unexpected(IoError{0, IoError::Kind::not_regular_file});

  // Opened for writing even where a rename will replace it: a file that its user
  // may not write is refused, as writing into it would be. O_NONBLOCK keeps a FIFO
  // put there meanwhile from holding the open.
  posix::Descriptor fd(posix::open_retrying(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return Unexpected(IoError{errno});
  struct stat old {};
  if (::fstat(fd.get(), &old) != 0) return Unexpected(IoError{errno});
  if (!S_ISREG(old.st_mode)) return Unexpected(IoError{0, IoError::Kind::not_regular_file});
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  // Held to the end of the write: a second drux run waits, then finds the file
  // changed. Anyone who may read the file may lock it, so the wait has a bound.
  if (!posix::lock_file(fd.get(), LOCK_EX, kWriteLockPatience)) return Unexpected(IoError{0, IoError::Kind::locked});
  if (::fstat(fd.get(), &old) != 0) return Unexpected(IoError{errno});
  if (!read_as.exists || !still_the_file_read(fd.get(), target.path, read_as)) return changed_error();

  // A file with other names is shared: renaming a new file over one name would
  // split it from the others, so it is written where it stands.
  if (old.st_nlink == 1) {
    auto replaced = replace_by_new_file(target.path, fd.get(), old, read_as, text);
    if (!replaced) return Unexpected(std::move(replaced).error());
    if (*replaced) return **replaced;
  }
  return write_where_it_stands(fd.get(), target.path, read_as, text);
}

void remove_unfinished_temporary_file() noexcept {
  if (g_temporary_set) ::unlink(g_temporary_path);
}

}  // namespace drux
