#pragma once
/// A file's owner, permission bits and extended attributes (ACLs, security labels,
/// file capabilities), kept across a rewrite. Part of the file layer, not of its
/// interface.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/file_io.hpp"

namespace drux {

/// The old file's extended attributes, names with values, taken before a write
/// that may make the kernel drop some of them.
using Attributes = std::vector<std::pair<std::string, std::string>>;

/// The extended attributes of `fd`; nothing when they cannot be read.
std::optional<Attributes> attributes_of(int fd);

/// Gives the file `fd`, just written, back the mode `old` and the attributes that
/// the write made the kernel clear (set-id bits, file capabilities). Where its user
/// may not, the file stays as any write would have left it.
void restore_after_write(int fd, const struct stat& old, const std::optional<Attributes>& attributes);

/// Gives the new file `to`, which holds its text already, the owner, permission
/// bits and extended attributes of the old file `from` (of status `old`): after
/// the data, since a write makes the kernel clear set-id bits and file
/// capabilities. False when the new file cannot keep them all, so that the old file
/// is to be written where it stands instead.
Result<bool, IoError> keep_owner_mode_attributes(int from, const struct stat& old, int to);

}  // namespace drux
