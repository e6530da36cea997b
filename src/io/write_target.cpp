// Following the symbolic links on the way to a write, and refusing the ones that
// another user may have planted.

#include "io/write_target.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>
#include <vector>

namespace drux {

std::optional<std::string> read_link(const std::string& path) {
  std::string link(PATH_MAX, '\0');
  ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
  if (n < 0) return std::nullopt;
  link.resize(static_cast<std::size_t>(n));
  return link;
}

namespace {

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

/// The device and inode of a directory.
struct DirectoryIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

/// Walks `path` name by name as the kernel resolves it; the identity of the
/// directory that holds its last name when every symbolic link on the way may be
/// followed, else `unsafe_link` (naming the link as reached from `path`) for the
/// first that `may_follow` refuses: one that `path` ends in, one of a directory on
/// the way, or one that another link leads to. Stops where the path leads to
/// nothing that can be looked at: no link lies beyond, or the write fails there.
Result<DirectoryIdentity, IoError> check_links_on_the_way(const std::string& path) {
  // Grows only by names that are no link, so it never holds one: ".." in it is
  // the parent it names. `seen` holds the identity of each of its names.
  std::string reached = path.starts_with('/') ? "/" : "";
  DirectoryIdentity top;
  auto look_at_top = [&top](const char* where) {
    struct stat info {};
    if (::stat(where, &info) != 0) return false;
    top = DirectoryIdentity{info.st_dev, info.st_ino};
    return true;
  };
  if (!look_at_top(reached.empty() ? "." : "/")) return Unexpected(IoError{errno});
  std::vector<DirectoryIdentity> seen;
  DirectoryIdentity holder = top;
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
      seen.pop_back();
      continue;
    }
    std::string next = reached;
    if (!next.empty() && !next.ends_with('/')) next += '/';
    next += name;
    holder = seen.empty() ? top : seen.back();
    struct stat info {};
    if (::lstat(next.c_str(), &info) != 0) return holder;
    if (!S_ISLNK(info.st_mode)) {
      reached = std::move(next);
      seen.push_back(DirectoryIdentity{info.st_dev, info.st_ino});
      continue;
    }
    if (++links > 40) return Unexpected(IoError{ELOOP});
    auto allowed = may_follow(info, reached.empty() ? "." : reached);
    if (!allowed) return Unexpected(allowed.error());
    if (!*allowed) return Unexpected(IoError{0, IoError::Kind::unsafe_link, {}, next});
    std::optional<std::string> link = read_link(next);
    if (!link) return holder;
    // assign(1, '/') rather than = "/": GCC 12 warns of an overlapping copy in the latter.
    if (link->starts_with('/')) {
      reached.assign(1, '/');
      seen.clear();
      if (!look_at_top("/")) return Unexpected(IoError{errno});
    }
    push_names(*link, names);
  }
  return holder;
}

}  // namespace

Result<WriteTarget, IoError> follow_links(const std::string& path) {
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

Result<WriteTarget, IoError> resolve_write_target(const std::string& path) {
  auto holder = check_links_on_the_way(path);
  if (!holder) return Unexpected(std::move(holder).error());
  auto target = follow_links(path);
  if (!target) return target;
  target->directory_device = holder->device;
  target->directory_inode = holder->inode;
  return target;
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace drux
