// Writing a file where it stands: the old text saved first, the room reserved, the
// last look, then the new text.

#include "io/write_in_place.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "io/file_attributes.hpp"
#include "io/posix_file.hpp"
#include "io/write_target.hpp"

namespace drux {
namespace {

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

/// The absolute path of the open directory `directory`, for the mark, which must
/// lead to the saved copy from wherever the file is later reached.
std::string absolute_path(const Directory& directory) {
  std::string link = "/proc/self/fd/" + std::to_string(directory.fd());
  if (auto path = read_link(link); path && path->starts_with('/')) return *path;
  if (directory.path().starts_with('/')) return directory.path();
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return directory.path();
  return std::string(cwd) + "/" + directory.path();
}

/// The old text of a file written where it stands, saved whole and flushed as
/// `{file}.drux-saved` beside it, and named in the mark on the file itself. The
/// copy is removed, and then the mark, when the object goes, unless it is kept; a
/// removal that fails is recorded in `left_behind`.
class SavedCopy {
 public:
  /// Saves the old text of the open file `fd` (of status `file`), named `name` in
  /// `directory` and read as `read_as`: into a temporary file of the file's owner
  /// where the run may give it away, flushed, while the file is still as it
  /// was read (else `changed`); then marks the file with the copy's path and
  /// identity, flushed; and only then renames the copy to `{name}.drux-saved`, so
  /// that a copy by that name is always whole and always named on the file. A file
  /// system without user attributes takes no mark.
  static Result<std::unique_ptr<SavedCopy>, IoError> make(int fd, const struct stat& file, const FileIdentity& read_as,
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
    if (int error = copy_contents(fd, copy.fd(), read_as.size); error != 0) return Unexpected(IoError{error});
    struct stat copy_info {};
    if (::fstat(copy.fd(), &copy_info) != 0) return Unexpected(IoError{errno});
    // A run that may give files away (root) gives the copy to the file's owner,
    // who can then restore it; any other run keeps it, which is no failure.
    if (copy_info.st_uid != file.st_uid) {
      [[maybe_unused]] int refused = ::fchown(copy.fd(), file.st_uid, file.st_gid);
    }
    if (::fsync(copy.fd()) != 0) return Unexpected(IoError{errno});
    // The copy is of the text that was read: an edit while it was made shows here,
    // before the mark changes the file's times.
    if (!still_the_file_read(fd, *directory, name, read_as)) return changed_error();
    std::string saved = name + std::string(kSavedCopySuffix);
    std::unique_ptr<SavedCopy> made(new SavedCopy(fd, read_as, directory, saved, left_behind));
    std::string mark = std::to_string(copy_info.st_dev) + ":" + std::to_string(copy_info.st_ino) + " " +
                       absolute_path(*directory) + "/" + saved;
    if (::fsetxattr(fd, kSavedCopyMark, mark.data(), mark.size(), 0) == 0) {
      made->marked_ = true;
      if (::fsync(fd) != 0) return Unexpected(IoError{errno});
      // The mark changed the file's times.
      struct stat marked {};
      if (::fstat(fd, &marked) != 0) return Unexpected(IoError{errno});
      made->file_as_marked_ = posix::identity_of(marked);
    } else if (errno != ENOTSUP) {
      return Unexpected(IoError{errno});
    }
    if (int error = copy.rename_to(saved, false); error != 0) {
      if (error != EEXIST) return cannot_create(error);
      // Made meanwhile, and not by this write: not its copy.
      return Unexpected(IoError{0, IoError::Kind::foreign_saved_copy, {}, {}, directory->path_of(saved)});
    }
    made->renamed_ = true;
    // Until the new name is on disk, a power loss may lose the copy.
    if (int error = directory->sync(); error != 0) return Unexpected(IoError{error});
    return made;
  }
  SavedCopy(const SavedCopy&) = delete;
  SavedCopy& operator=(const SavedCopy&) = delete;
  ~SavedCopy() {
    if (kept_) return;
    if (renamed_) {
      if (::unlinkat(directory_->fd(), name_.c_str(), 0) != 0 && errno != ENOENT)
        left_behind_.push_back(LeftBehind{path(), errno});
      // The new text is on disk already: a copy that reappears after a power loss
      // is only in the way.
      directory_->sync();
    }
    // A mark whose copy is gone is passed over, so this may fail harmlessly.
    if (marked_) ::fremovexattr(file_fd_, kSavedCopyMark);
  }

  /// The path of the copy, as messages show it.
  std::string path() const { return directory_->path_of(name_); }
  /// The identity of the file once it was marked: as it was read, with the times
  /// that the mark gave it.
  const FileIdentity& file_as_marked() const { return file_as_marked_; }
  /// Leaves the copy where it stands when the object goes.
  void keep() { kept_ = true; }

 private:
  SavedCopy(int file_fd, const FileIdentity& read_as, std::shared_ptr<const Directory> directory, std::string name,
            std::vector<LeftBehind>& left_behind)
      : file_fd_(file_fd),
        file_as_marked_(read_as),
        directory_(std::move(directory)),
        name_(std::move(name)),
        left_behind_(left_behind) {}

  int file_fd_;
  FileIdentity file_as_marked_;
  std::shared_ptr<const Directory> directory_;
  std::string name_;
  std::vector<LeftBehind>& left_behind_;
  bool marked_ = false;
  bool renamed_ = false;
  bool kept_ = false;
};

/// What a mark holds: the device and inode of the saved copy, and its absolute
/// path.
struct Mark {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string path;
};

/// The mark "{device}:{inode} {path}" in `value`; nothing when it is not one.
std::optional<Mark> parse_mark(std::string_view value) {
  Mark mark;
  const char* end = value.data() + value.size();
  auto device = std::from_chars(value.data(), end, mark.device);
  if (device.ec != std::errc() || device.ptr == end || *device.ptr != ':') return std::nullopt;
  auto inode = std::from_chars(device.ptr + 1, end, mark.inode);
  if (inode.ec != std::errc() || inode.ptr == end || *inode.ptr != ' ') return std::nullopt;
  mark.path.assign(inode.ptr + 1, end);
  if (!mark.path.starts_with('/')) return std::nullopt;
  return mark;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/// True when `copy` is the one that `mark` names: a regular file with one link, of
/// the mark's device and inode.
bool is_marked_copy(const struct stat& copy, const Mark& mark) {
  return S_ISREG(copy.st_mode) && copy.st_nlink == 1 && copy.st_dev == mark.device && copy.st_ino == mark.inode;
}

/// True when the name `{n}` of the copy `{n}.drux-saved`, in the directory open as
/// `directory` (or AT_FDCWD), is the file `file`.
bool stands_beside(int directory, std::string_view copy_name, const struct stat& file) {
  if (copy_name.size() <= kSavedCopySuffix.size() || !copy_name.ends_with(kSavedCopySuffix)) return false;
  std::string name(copy_name.substr(0, copy_name.size() - kSavedCopySuffix.size()));
  struct stat info {};
  return ::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && same_file(info, file);
}

/// True when what stands at the mark's path is the copy that the mark names, and
/// it stands beside a name of the file `file`: anyone who may write the file may
/// write its mark too, so a mark alone never makes a file the old text of this one.
bool marked_copy_at_its_path(const Mark& mark, const struct stat& file) {
  std::size_t slash = mark.path.rfind('/');
  std::string directory = slash == 0 ? "/" : mark.path.substr(0, slash);
  std::string copy_name = mark.path.substr(slash + 1);
  // The copy and the name beside it are looked at in one directory, opened once.
  posix::Descriptor opened(posix::open_retrying(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat copy {};
  return opened.get() >= 0 && ::fstatat(opened.get(), copy_name.c_str(), &copy, AT_SYMLINK_NOFOLLOW) == 0 &&
         is_marked_copy(copy, mark) && stands_beside(opened.get(), copy_name, file);
}

/// True when the name beside which `beside` was looked for is the file `file`.
bool beside_this_file(const BesideCopy& beside, const struct stat& file) {
  if (beside.name_info) return same_file(*beside.name_info, file);
  return stands_beside(AT_FDCWD, beside.path, file);
}

}  // namespace

SavedCopyFound find_saved_copy(int fd, bool foreign_too, const std::function<BesideCopy()>& look_beside) {
  char value[PATH_MAX + 64];
  ssize_t n = ::fgetxattr(fd, kSavedCopyMark, value, sizeof value - 1);
  bool marks_kept = n >= 0 || (errno != ENOTSUP && errno != EOPNOTSUPP);
  std::optional<Mark> mark = n > 0 ? parse_mark(std::string_view(value, static_cast<std::size_t>(n))) : std::nullopt;
  // Where marks are kept, only a marked copy is drux's own.
  if (marks_kept && !mark && !foreign_too) return {};
  struct stat file {};
  if (::fstat(fd, &file) != 0) return {};
  BesideCopy beside = look_beside();
  if (mark) {
    // Beside the name in use first: the path in the mark leads nowhere once the
    // directories above the copy are moved or seen from another mount namespace.
    if (beside.info && is_marked_copy(*beside.info, *mark) && beside_this_file(beside, file))
      return SavedCopyFound{SavedCopyFound::Kind::ours, beside.path};
    if (marked_copy_at_its_path(*mark, file)) return SavedCopyFound{SavedCopyFound::Kind::ours, mark->path};
  }
  if ((marks_kept && !foreign_too) || !beside.info) return {};
  // Where no mark can be kept, the copy beside the file is taken for drux's own
  // when it could be: drux gives its copy to the file's owner where it may, and
  // the user running drux owns it otherwise.
  const struct stat& copy = *beside.info;
  if (!marks_kept && S_ISREG(copy.st_mode) && copy.st_nlink == 1 &&
      (copy.st_uid == file.st_uid || copy.st_uid == ::geteuid()) && beside_this_file(beside, file))
    return SavedCopyFound{SavedCopyFound::Kind::ours, beside.path};
  return SavedCopyFound{SavedCopyFound::Kind::foreign, beside.path};
}

namespace {

/// Makes room for `text` in the open file of `old_size` bytes before any of its
/// bytes changes. Nothing, or why not. Without `fallocate`, the text beyond the old
/// end is written there, which takes the new blocks and changes no old byte, once
/// a look right before finds the file still of its old size (else `changed`: an
/// append made meanwhile is never written over); `size_made` is then the size that
/// this may have given the file, and the old size otherwise.
std::optional<IoError> reserve_space(int fd, std::string_view text, std::uint64_t old_size, std::uint64_t& size_made) {
  size_made = old_size;
  int result;
  do {
    result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size()));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return std::nullopt;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return IoError{errno};
  // A failed fallocate may have changed the file's times already: only the size
  // tells here. An edit of the same size shows in the last look, after this.
  struct stat now {};
  if (::fstat(fd, &now) != 0) return IoError{errno};
  if (static_cast<std::uint64_t>(now.st_size) != old_size) return IoError{0, IoError::Kind::changed};
  size_made = text.size();
  if (int error = write_all_at(fd, text.substr(old_size), static_cast<off_t>(old_size)); error != 0)
    return IoError{error};
  return std::nullopt;
}

/// Cuts the open file back to `old_size` after a write where it stands failed
/// before its first old byte changed: what was written past the old end goes, and
/// so does the room reserved there. Only while the size is one that drux gave it
/// (from `old_size` to `size_made`): a file that another process made longer is
/// left as it is. False when bytes that drux wrote past the old end may stay in
/// the file: it is longer than drux made it, or it could not be cut.
bool give_back(int fd, std::uint64_t old_size, std::uint64_t size_made) {
  bool wrote_past_end = size_made > old_size;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return !wrote_past_end;
  auto size = static_cast<std::uint64_t>(now.st_size);
  if (size < old_size) return true;
  if (size > size_made) return !wrote_past_end;
  // Also at the same size: that gives back the blocks reserved past the end.
  int result;
  do {
    result = ::ftruncate(fd, static_cast<off_t>(old_size));
  } while (result != 0 && errno == EINTR);
  return result == 0 || !wrote_past_end;
}

/// The failure `error` of a write where the file stands that ends before the
/// file's first old byte changed, once the room past its old end is given back.
/// Where bytes that drux wrote there cannot be taken back, the saved copy stays
/// beside the file and the failure names it.
Unexpected<IoError> failed_before_first_byte(int fd, std::uint64_t old_size, std::uint64_t size_made, SavedCopy& copy,
                                             IoError error) {
  if (!give_back(fd, old_size, size_made)) {
    copy.keep();
    error.saved = copy.path();
  }
  return Unexpected(std::move(error));
}

}  // namespace

std::optional<IoError> saved_copy_refusal(int fd, const Directory& directory, const std::string& name, bool in_place) {
  SavedCopyFound copy = find_saved_copy(fd, in_place, [&directory, &name] {
    std::string saved = name + std::string(kSavedCopySuffix);
    BesideCopy beside{directory.path_of(saved), std::nullopt};
    struct stat info {};
    if (::fstatat(directory.fd(), saved.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) beside.info = info;
    if (::fstatat(directory.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) beside.name_info = info;
    return beside;
  });
  if (copy.kind == SavedCopyFound::Kind::ours) return IoError{0, IoError::Kind::saved_copy_exists, {}, {}, copy.path};
  if (copy.kind == SavedCopyFound::Kind::foreign && in_place)
    return IoError{0, IoError::Kind::foreign_saved_copy, {}, {}, copy.path};
  return std::nullopt;
}

/// Writes `text` into the open, locked file `fd`, named `name` in `directory` and
/// read as `read_as` with the text `read_text`, with the ending signals held until
/// the text is on disk. First the whole old text is saved beside it; then the file
/// is checked in full (identity, times, old size and bytes); then, for a longer
/// text, the room for it is reserved and the file checked once more; only then is
/// its first byte written. Until then, a failure leaves the file as it was, with its
/// old size, or, where bytes written past its old end cannot be taken back, keeps
/// the saved copy and names it. The saved copy goes once the new text is on disk;
/// a failure after the first byte changed keeps it and names it.
Outcome write_where_it_stands(int fd, const std::shared_ptr<const Directory>& directory, const std::string& name,
                              const FileIdentity& read_as, std::string_view read_text, std::string_view text,
                              std::vector<LeftBehind>& left_behind) {
  HoldSignals hold;
  if (!still_the_file_read(fd, *directory, name, read_as)) return changed_error();
  if (auto refused = saved_copy_refusal(fd, *directory, name, true)) return Unexpected(std::move(*refused));
  struct stat old {};
  if (::fstat(fd, &old) != 0) return Unexpected(IoError{errno});
  // Writing makes the kernel clear set-id bits and file capabilities.
  std::optional<Attributes> attributes = attributes_of(fd);
  std::uint64_t old_size = read_as.size;

  auto saved = SavedCopy::make(fd, old, read_as, directory, name, left_behind);
  if (!saved) return Unexpected(std::move(saved).error());
  SavedCopy& copy = **saved;
  // The whole check before any room is taken: the file as the mark left it, of its
  // old size, its bytes those that were read. An edit or an append made while the
  // copy was saved, marked and named shows here.
  std::string_view old_text = read_text.substr(0, old_size);
  const FileIdentity& as_marked = copy.file_as_marked();
  if (as_marked.size != old_size || !still_the_same(fd, *directory, name, as_marked, old_text)) return changed_error();

  std::uint64_t size_made = old_size;
  if (text.size() > old_size) {
    std::optional<IoError> failed = reserve_space(fd, text, old_size, size_made);
    struct stat reserved {};
    if (!failed && ::fstat(fd, &reserved) != 0) failed = IoError{errno};
    if (failed) return failed_before_first_byte(fd, old_size, size_made, copy, std::move(*failed));
    // The last look before the first byte changes, when a reservation came after
    // the whole check: the file as the reservation left it (its times, and its size
    // without fallocate), its old bytes those that were read. An edit made
    // meanwhile shows in the bytes, an append in the size, a replacement in the
    // inode.
    FileIdentity as_reserved = posix::identity_of(reserved);
    if (as_reserved.size != size_made || !still_the_same(fd, *directory, name, as_reserved, old_text))
      return failed_before_first_byte(fd, old_size, size_made, copy, IoError{0, IoError::Kind::changed});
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
    if (!wrote && !rest.empty()) return failed_before_first_byte(fd, old_size, size_made, copy, IoError{error});
    // The file may be half written: the old text stays beside it.
    copy.keep();
    IoError failed{error};
    failed.saved = copy.path();
    return Unexpected(std::move(failed));
  }
  // The identity once the copy and the mark are gone: removing the mark changes
  // the file's times.
  saved->reset();
  struct stat written {};
  if (::fstat(fd, &written) != 0) return Unexpected(IoError{errno});
  return posix::identity_of(written);
}

}  // namespace drux
