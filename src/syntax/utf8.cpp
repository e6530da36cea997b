#include "syntax/utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace drux::utf8 {
namespace {

// The longest UTF-8 character. ICU's offsets are 32-bit, so it decodes within a
// window of this many bytes, however long the text is.
constexpr std::size_t kMaxCharBytes = 4;

}  // namespace

Utf8Step decode_at(std::string_view bytes, std::size_t pos) {
  auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) return {lead, 1, true};
  const auto* window = reinterpret_cast<const std::uint8_t*>(bytes.data() + pos);
  auto window_size = static_cast<std::int32_t>(std::min(bytes.size() - pos, kMaxCharBytes));
  std::int32_t length = 0;
  UChar32 c = 0;
  // On ill-formed bytes ICU steps over the maximal subpart and gives a negative value.
  U8_NEXT(window, length, window_size, c);
  if (c < 0) return {0, static_cast<std::size_t>(length), false};
  return {static_cast<char32_t>(c), static_cast<std::size_t>(length), true};
}

Utf8Step decode_before(std::string_view bytes, std::size_t end) {
  auto last = static_cast<unsigned char>(bytes[end - 1]);
  if (last < 0x80) return {last, 1, true};
  auto window_size = static_cast<std::int32_t>(std::min(end, kMaxCharBytes));
  const auto* window = reinterpret_cast<const std::uint8_t*>(bytes.data() + end - window_size);
  std::int32_t begin = window_size;
  UChar32 c = 0;
  // On ill-formed bytes ICU steps back over them and gives a negative value.
  U8_PREV(window, 0, begin, c);
  auto length = static_cast<std::size_t>(window_size - begin);
  if (c < 0) return {0, length, false};
  return {static_cast<char32_t>(c), length, true};
}

bool is_whitespace(char32_t code_point) {
  // The ASCII White_Space characters: tab, line feed, vertical tab, form feed,
  // carriage return and space.
  if (code_point < 0x80) return code_point == ' ' || (code_point >= '\t' && code_point <= '\r');
  return u_isUWhiteSpace(static_cast<UChar32>(code_point));
}

bool is_valid(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    Utf8Step step = decode_at(bytes, pos);
    if (!step.valid) return false;
    pos += step.length;
  }
  return true;
}

std::size_t complete_length(std::string_view bytes) {
  // A cut-off character has at most three of its bytes here, its lead byte last.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    std::size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

std::string decode_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    Utf8Step step = decode_at(bytes, pos);
    if (step.valid) {
      out.append(bytes.substr(pos, step.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    pos += step.length;
  }
  return out;
}

std::string_view trim_trailing_whitespace(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    Utf8Step step = decode_before(text, end);
    if (!step.valid || !is_whitespace(step.code_point)) break;
    end -= step.length;
  }
  return text.substr(0, end);
}

std::string_view trim_whitespace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    Utf8Step step = decode_at(text, start);
    if (!step.valid || !is_whitespace(step.code_point)) break;
    start += step.length;
  }
  return trim_trailing_whitespace(text.substr(start));
}

}  // namespace drux::utf8
