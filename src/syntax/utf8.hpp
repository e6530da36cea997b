#pragma once
/// Byte-level UTF-8 checks for text that enters from outside (file contents,
/// command-line arguments, the output of child processes), and Unicode white-space
/// trimming. Every function works on bytes: positions and lengths are byte offsets,
/// and no locale is consulted. Decoding and the White_Space property are ICU's; this
/// layer only adds the ASCII fast paths. The trims expect valid UTF-8 (on an
/// ill-formed byte they stop trimming there) and return views into their argument;
/// nothing here allocates but `decode_lossy`.

#include <cstddef>
#include <string>
#include <string_view>

namespace drux::utf8 {

/// One step of decoding: a code point and its byte length, or, when the bytes at
/// the position are ill-formed, the length of the maximal subpart to skip.
struct Utf8Step {
  char32_t code_point = 0;
  std::size_t length = 1;
  bool valid = false;
};

/// Decodes the character that starts at `bytes[pos]` (`pos` < size).
Utf8Step decode_at(std::string_view bytes, std::size_t pos);

/// Decodes the character that ends just before `bytes[end]` (0 < `end` <= size),
/// looking back at most four bytes. When no well-formed character ends there, the
/// step is invalid and its length is that of the ill-formed bytes before `end`.
Utf8Step decode_before(std::string_view bytes, std::size_t end);

/// True when `code_point` has the Unicode White_Space property.
bool is_whitespace(char32_t code_point);

/// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing
/// above U+10FFFF, no stray or missing continuation bytes.
bool is_valid(std::string_view bytes);

/// The length of `bytes` less a character cut off at its end: the first bytes of a
/// multi-byte sequence that more bytes could still complete. Text that arrives in
/// pieces can so be checked with `is_valid` as it comes, each character whole.
std::size_t complete_length(std::string_view bytes);

/// `bytes` as UTF-8 with every maximal ill-formed subsequence replaced by U+FFFD.
std::string decode_lossy(std::string_view bytes);

/// `text` (valid UTF-8) without the Unicode white space at both ends.
std::string_view trim_whitespace(std::string_view text);

/// `text` (valid UTF-8) without the Unicode white space at its end.
std::string_view trim_trailing_whitespace(std::string_view text);

}  // namespace drux::utf8
