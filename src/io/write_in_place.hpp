#pragma once
/// Writing a file where it stands, for a file that a new file cannot replace. The
/// promise: until the file's first byte is written, every failure leaves it byte
/// for byte as it was, with its old size and without room reserved past its end;
/// from that byte until its new text is on disk, its whole old text stands beside
/// it as `{file}.drux-saved`, so that a kill or a power loss never loses it. The
/// ending signals are held meanwhile. Part of the file layer, not of its interface.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_io.hpp"
#include "io/rewrite_parts.hpp"

namespace drux {

/// True when the saved copy of the file `name` stands in `directory`.
bool saved_copy_stands(const Directory& directory, const std::string& name);

/// Writes `text` into the open, locked file `fd`, named `name` in `directory`,, with the ending signals held until the
/// text is on disk. First the whole old text is saved beside it, then the room for the new text is reserved, then the
/// file is checked once more, and only then is its first byte written. Until then, a failure leaves the file as it was,
/// with its old size. The saved copy goes once the new text is on disk; a failure after the first byte changed keeps it
/// and names it.
Outcome write_where_it_stands(int fd, const std::shared_ptr<const Directory>& directory, const std::string& name,
                              const FileIdentity& read_as, std::string_view read_text, std::string_view text,
                              std::vector<LeftBehind>& left_behind);

}  // namespace drux
