/*
 * Lays out a command that has no schema by splitting its items into value lists, each starting
 * after a keyword, a comment or the command's start. A list opened by a keyword with exactly one
 * value goes on one line; any other list is packed with its keyword, if any, as the header.
 */
#include "formatter/keyword_rule.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "formatter/packing.hpp"

namespace drux {

bool is_keyword(std::string_view word) {
  // Words under 3 bytes never count, and the four listed words stay in the value list.
  if (word.size() < 3 || word == "YES" || word == "OFF" || word == "TRUE" || word == "FALSE") return false;
  if (word.front() < 'A' || word.front() > 'Z') return false;
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

LayoutLines layout_without_schema(std::int64_t threshold, std::span<const Item> items, std::uint64_t width) {
  LayoutLines out;
  std::optional<std::string_view> keyword;
  // The values of the pending list are the items from `values_start` up to the one
  // that ends the list: a keyword, a comment or the end.
  std::size_t values_start = 0;
  auto flush = [&](std::size_t values_end) {
    std::span<const Item> values = items.subspan(values_start, values_end - values_start);
    // For the items PUBLIC foo, the last flush sees values [foo] and writes the single line
    // "PUBLIC foo".
    if (keyword && values.size() == 1) {
      std::string line(*keyword);
      line.push_back(' ');
      line.append(values.front().text);
      out.push_back(LayoutLine{std::move(line), 0, false});
    } else {
      std::span<const std::string_view> header;
      if (keyword) header = std::span<const std::string_view>(&*keyword, 1);
      append_lines(out, pack_value_items(threshold, 0, header, values, width, ListType::packed(), 0));
    }
    // Skips the keyword or comment at `values_end`, so it never lands in the next list.
    values_start = values_end + 1;
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.is_comment) {
      flush(i);
      push_comment(out, 0, item.text, item.trailing, width);
      // A comment ends the keyword's list: values after it are packed with no header.
      keyword.reset();
    } else if (is_keyword(item.text)) {
      flush(i);
      keyword = item.text;
    }
  }
  flush(items.size());
  return out;
}

}  // namespace drux
