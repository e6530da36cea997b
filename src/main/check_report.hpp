#pragma once
/// The report of `format --check` for one file whose formatted text differs from
/// its input: a unified line diff with 3 lines of context, headed by the path.

#include <string>
#include <string_view>

namespace drux {

/// The report for `path` (printed as given), from `old_text` (the file) to
/// `new_text` (the formatted text). Lines end at LF, CRLF or a lone CR and keep
/// their terminator; a last line without one is printed with a line feed added.
/// Empty when the two texts are equal.
std::string check_report(std::string_view path, std::string_view old_text, std::string_view new_text);

}  // namespace drux
