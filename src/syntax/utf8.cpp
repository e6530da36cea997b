#include "syntax/utf8.hpp"

#include <cstddef>

namespace drux::utf8 {
namespace {

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

}  // namespace

Utf8Step decode_at(std::string_view bytes, std::size_t pos) {
  auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t need = 0;
  // The allowed range of the second byte is narrower after some lead bytes: this
  // is what rules out overlong forms, surrogates and code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  char32_t value = 0;
  if (in_range(lead, 0xC2, 0xDF)) {
    need = 1;
    value = lead & 0x1F;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  std::size_t length = 1;
  for (std::size_t i = 0; i < need; ++i) {
    if (pos + length >= bytes.size()) return {0, length, false};
    auto byte = static_cast<unsigned char>(bytes[pos + length]);
    if (!in_range(byte, i == 0 ? low : 0x80, i == 0 ? high : 0xBF)) return {0, length, false};
    value = (value << 6) | (byte & 0x3F);
    ++length;
  }
  return {value, length, true};
}

namespace {

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool is_valid(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    Utf8Step step = decode_at(bytes, pos);
    if (!step.valid) return false;
    pos += step.length;
  }
  return true;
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
    // Step back to the start of the last character.
    std::size_t begin = end - 1;
    while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 && end - begin < 4) --begin;
    Utf8Step step = decode_at(text, begin);
    if (!step.valid || begin + step.length != end || !is_unicode_whitespace(step.code_point)) break;
    end = begin;
  }
  return text.substr(0, end);
}

std::string_view trim_whitespace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    Utf8Step step = decode_at(text, start);
    if (!step.valid || !is_unicode_whitespace(step.code_point)) break;
    start += step.length;
  }
  return trim_trailing_whitespace(text.substr(start));
}

}  // namespace drux::utf8
