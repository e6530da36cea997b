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
};

/// Follows `path` link by link to the file that it finally names; `path` itself
/// when it is not a link. A link to nothing leads to the path where its file would
/// be created.
Result<WriteTarget, IoError> follow_links(const std::string& path);

/// `follow_links`, once every link on the way is known safe to follow to a write:
/// a symbolic link in a world-writable directory with the sticky bit that neither
/// the user running drux nor the directory's owner owns fails with `unsafe_link`,
/// whether `path` ends in it, a directory on the way is one, or another link leads
/// to it.
Result<WriteTarget, IoError> resolve_write_target(const std::string& path);

/// The text of the symbolic link at `path`; nothing, with errno set, when it
/// cannot be read.
std::optional<std::string> read_link(const std::string& path);

/// The directory part of `path`: "." for a bare name, "/" for a name in the root.
std::string directory_of(const std::string& path);

/// The last name of `path`.
std::string base_name(const std::string& path);

}  // namespace drux
