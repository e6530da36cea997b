// Keeping a file's owner, permission bits and extended attributes across a rewrite.

#include "io/file_attributes.hpp"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "io/write_in_place.hpp"

namespace drux {
namespace {

/// The names of the extended attributes of `fd`, but for the mark of a write in
/// place; nothing when they cannot be listed. A file system without extended
/// attributes lists none.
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
      // The mark of a write in place belongs to the file, not to its text.
      if (std::string name = list.substr(at, end - at); name != kSavedCopyMark) names.push_back(std::move(name));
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

}  // namespace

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

}  // namespace drux
