#pragma once
/// The pieces that both ways of rewriting a file share: an open directory in which
/// new files are made, renamed and removed by name; temporary files in it, which a
/// signal handler can remove while they wait; the ending signals held back; and the
/// check that a file is still the one that was read. Part of the file layer, not
/// of its interface.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/file_io.hpp"
#include "io/posix_file.hpp"

namespace drux {

/// What became of one file: the identity of the file as written, or why it was not.
using Outcome = Result<FileIdentity, IoError>;

/// The result of a file that is no longer the one that was read.
Unexpected<IoError> changed_error();

/// Holds back the ending signals while it lives; one that arrives meanwhile is
/// delivered when it goes.
class HoldSignals {
 public:
  HoldSignals();
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;
  ~HoldSignals();

 private:
  sigset_t previous_;
};

/// Writes all of `text` to `fd` from `offset` on; returns 0 or the errno of the
/// failed write. `wrote` is set once any byte is written.
int write_all_at(int fd, std::string_view text, off_t offset, bool* wrote = nullptr);

/// An open directory, in which files are opened, made, renamed and removed by their
/// names alone: no path longer than the system takes is ever formed, and a
/// directory renamed or replaced meanwhile by its path is never the one written.
class Directory {
 public:
  /// Opens the directory at `path`; `error` says whether that failed.
  explicit Directory(std::string path);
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

  /// Flushes the directory, so that the names made or changed in it last; returns
  /// 0 or the errno of the failed flush. A file system that cannot flush a
  /// directory at all (EINVAL), and a directory that could only be opened to be
  /// entered, are no failure.
  int sync() const;

  /// True when this is the directory of that device and inode: the one that a
  /// look at its path found earlier.
  bool is(dev_t device, ino_t inode) const;

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool readable_ = true;
};

/// The length of a temporary file's name, `.drux-XXXXXX`.
inline constexpr std::size_t kTemporaryNameLength = 12;

/// One temporary file that a signal handler removes; defined by the implementation.
struct TemporarySlot;

/// A new empty file `.drux-XXXXXX` in a directory. It is removed when the object
/// goes, unless it was renamed or kept; a removal that fails is recorded in
/// `left_behind`. While a registered one waits, a signal handler removes it.
class TemporaryFile {
 public:
  enum class Cleanup : std::uint8_t { by_signal_handler, never_by_signal };

  TemporaryFile(std::shared_ptr<const Directory> directory, Cleanup cleanup, std::vector<LeftBehind>& left_behind);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  /// 0, or the errno of the failed creation.
  int error() const { return error_; }
  int fd() const { return fd_; }

  /// Renames the file to `target` in its directory; returns 0 or the errno of the
  /// failed rename. Unless `replace`, a file at `target` fails it with EEXIST; on
  /// a file system that cannot refuse that by a rename, the file takes the new
  /// name as a second link, and an old name that cannot be removed then is
  /// recorded in `left_behind`.
  int rename_to(const std::string& target, bool replace);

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

/// True when the open file `fd` still stands as `name` in `directory`, with its
/// status in `info`.
bool still_at_its_name(int fd, const Directory& directory, const std::string& name, struct stat& info);

/// True when the open file `fd` still stands as `name` in `directory` and is still
/// the file that was read as `read_as`: its device, inode, size and times.
bool still_the_file_read(int fd, const Directory& directory, const std::string& name, const FileIdentity& read_as);

/// True when the open file `fd` begins with the bytes of `text`, read back through
/// it. Times that a file system keeps in whole seconds miss an edit of the same
/// size within the second; the bytes do not. False also when they cannot be read.
bool begins_with(int fd, std::string_view text);

/// The last look before a file is replaced or its first byte written: the open
/// file `fd` still stands as `name` in `directory`, is still of identity
/// `expected` (device, inode, size and times), and still begins with `text`.
bool still_the_same(int fd, const Directory& directory, const std::string& name, const FileIdentity& expected,
                    std::string_view text);

}  // namespace drux
