#pragma once
/// Where a write lands: the symbolic links on the way followed one by one, each
/// checked first, as the kernel would resolve them. Part of the file layer, not of
/// its interface.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "io/file_io.hpp"

namespace drux {

/// Where a write lands: the path that links lead to, and what stands there now.
struct WriteTarget {
  std::string path;
  bool exists = false;
  struct stat info {};
  /// The device and inode of the directory that holds the file, as the check of
  /// the links on the way found it (`resolve_write_target` only): a directory
  /// opened later by its path must be this one, or the path changed meanwhile.
  dev_t directory_device = 0;
  ino_t directory_inode = 0;
};

/// Follows `path` link by link to the file that it finally names; `path` itself
/// when it is not a link. A link to nothing leads to the path where its file would
/// be created.
Result<WriteTarget, IoError> follow_links(const std::string& path);

/// `follow_links`, once every link on the way is known safe to follow to a write:
/// a symbolic link in a world-writable directory with the sticky bit that neither
/// the user running drux nor the directory's owner owns fails with `unsafe_link`,
/// whether `path` ends in it, a directory on the way is one, or another link leads
/// to it. Also gives the identity of the directory that the walk found holding the
/// file.
Result<WriteTarget, IoError> resolve_write_target(const std::string& path);

/// The text of the symbolic link at `path`; nothing, with errno set, when it
/// cannot be read.
std::optional<std::string> read_link(const std::string& path);

/// The directory part of `path`: "." for a bare name, "/" for a name in the root.
std::string directory_of(const std::string& path);

/// The last name of `path`.
std::string base_name(const std::string& path);

}  // namespace drux
