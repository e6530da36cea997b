#pragma once
/// Writing a file where it stands, for a file that a new file cannot replace. The
/// promise: until the file's first byte is written, every failure leaves it byte
/// for byte as it was, with its old size and without room reserved past its end,
/// except that a tail written past its old end stays where another process
/// appended after it, and then so does the saved copy; from that first byte until
/// its new text is on disk, its whole old text stands beside it as
/// `{file}.drux-saved`, named by a mark on the file itself, so that a kill or a
/// power loss never loses it and every name of the file leads to it. The ending
/// signals are held meanwhile. Part of the file layer, not of its interface.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_io.hpp"
#include "io/rewrite_parts.hpp"

namespace drux {

/// The extended attribute that marks a file while it is written where it stands:
/// "{device}:{inode} {path}" of its saved copy, the path absolute. It is set before
/// the copy takes its name and removed after the copy goes, so a saved copy is
/// found from every name of the file.
inline constexpr const char* kSavedCopyMark = "user.drux.saved";

/// What stands as the saved copy of a file.
struct SavedCopyFound {
  enum class Kind : std::uint8_t {
    none,
    /// drux's own, made for this file: the old text of a write that was cut off.
    ours,
    /// A `{name}.drux-saved` beside the file that drux did not make for it.
    foreign,
  };
  Kind kind = Kind::none;
  /// The path of the copy as messages show it.
  std::string path = {};
};

/// What stands at `{name}.drux-saved` beside the name by which a file is written
/// or read: its path as messages show it, its status when something stands there,
/// and the status of `{name}` itself where the caller took it in the same open
/// directory (else it is looked at by `path` less the suffix).
struct BesideCopy {
  std::string path;
  std::optional<struct stat> info;
  std::optional<struct stat> name_info = {};
};

/// The saved copy of the open regular file `fd`. Where the file system keeps user
/// attributes, it is drux's own only when the file's mark names it: a regular file
/// with one link, of the device and inode that the mark holds, whose name is
/// `{n}.drux-saved` where `{n}` in the same directory is this very file, found
/// beside this name of the file (`look_beside`, whose path is then shown) or at
/// the mark's path. Without such attributes, the copy beside this name of the file is drux's own
/// when it is a regular file with one link that the file's owner or the user
/// running drux owns. Where marks are kept, what stands beside the file is looked
/// at (`look_beside`) only when the file has a mark or, with `foreign_too`, to
/// report anything else there as `foreign`.
SavedCopyFound find_saved_copy(int fd, bool foreign_too, const std::function<BesideCopy()>& look_beside);

/// Why the open file `fd`, named `name` in `directory`, may not be written because
/// of its saved copy: drux's own stands (`saved_copy_exists`), or, for a write
/// where the file stands (`in_place`), something else stands at
/// `{name}.drux-saved` (`foreign_saved_copy`). Nothing when it may be written.
std::optional<IoError> saved_copy_refusal(int fd, const Directory& directory, const std::string& name, bool in_place);

/// Writes `text` into the open, locked file `fd`, named `name` in `directory`, with
/// the ending signals held until the text is on disk. First the whole old text is
/// saved beside it; then the file is checked in full; then, for a longer text, the
/// room for it is reserved and the file checked once more; only then is its first
/// byte written. Until then, a failure leaves the file as it was, with its old
/// size; where another process made it longer after drux wrote past its old end,
/// those bytes cannot be taken back, and the failure keeps the saved copy and
/// names it. The saved copy goes once the new text is on disk; a failure after the
/// first byte changed keeps it and names it.
Outcome write_where_it_stands(int fd, const std::shared_ptr<const Directory>& directory, const std::string& name,
                              const FileIdentity& read_as, std::string_view read_text, std::string_view text,
                              std::vector<LeftBehind>& left_behind);

}  // namespace drux
