/*
 * Answers questions about command schemas and folds text case for lookups. `is_any_keyword` and
 * `list_type` read one `FunctionSchema`, comparing keywords exactly. `SchemaRegistry::get`
 * lower-cases the queried name through `lower_into` before searching the map. `lower_into` folds
 * short ASCII names into the caller's stack buffer and sends anything else through ICU into the
 * caller's string.
 */
#include "schema/schema.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace drux {
namespace {

bool contains_word(const std::vector<std::string>& list, std::string_view word) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& w) { return w == word; });
}

}  // namespace

bool FunctionSchema::is_any_keyword(std::string_view word) const {
  if (contains_word(options, word) || contains_word(one_value_keywords, word) ||
      contains_word(multi_value_keywords, word))
    return true;
  for (const auto& compound : compound_list_keywords)
    if (compound.name == word) return true;
  return modes.contains(word) || subparsers.contains(word);
}

ListType FunctionSchema::list_type(std::string_view keyword) const {
  // An explicit entry wins over path membership, so a keyword listed in both resolves to its
  // stored type.
  if (const ListType* type = list_keyword_types.find(keyword)) return *type;
  if (contains_word(path_keywords, keyword)) return ListType::path();
  return ListType::packed();
}

const FunctionSchema* SchemaRegistry::get(std::string_view name) const {
  char buffer[kLowerBufferSize];
  std::string slow;
  // The query is folded before the lookup, so "Add_Library" and "add_library" both find the key
  // "add_library".
  std::string_view key = lower_into(name, buffer, slow);
  if (schemas.empty()) return nullptr;
  auto it = schemas.find(key);
  return it == schemas.end() ? nullptr : &it->second;
}

SchemaRegistry SchemaRegistry::merge(SchemaRegistry base, SchemaRegistry overlay) {
  // An overlay entry with an exactly equal key replaces the base schema whole; no fields are
  // merged.
  for (auto& entry : overlay.schemas) base.schemas.insert_or_assign(entry.first, std::move(entry.second));
  return base;
}

std::string unicode_lower(std::string_view text) {
  std::string out;
  // The root locale keeps the mapping the same whatever locale the process runs in.
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string_view lower_into(std::string_view text, char (&buffer)[kLowerBufferSize], std::string& fallback) {
  // The size test keeps the loop within the 64-byte buffer: a 65-byte ASCII name goes through
  // `unicode_lower` instead.
  bool ascii = text.size() <= kLowerBufferSize &&
               std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    fallback = unicode_lower(text);
    return fallback;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only A to Z change here, which matches what `unicode_lower` does to ASCII, so both paths
    // give the same key.
    buffer[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return std::string_view(buffer, text.size());
}

std::string unicode_upper(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace drux
