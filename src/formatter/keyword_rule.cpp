#include "formatter/keyword_rule.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "formatter/items.hpp"
#include "formatter/packing.hpp"

namespace drux {

bool is_keyword(std::string_view word) {
  if (word.size() < 3 || word == "YES" || word == "OFF" || word == "TRUE" || word == "FALSE") return false;
  if (word.front() < 'A' || word.front() > 'Z') return false;
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

LayoutLines layout_without_schema(std::int64_t threshold, const std::vector<Item>& items, std::uint64_t width) {
  LayoutLines out;
  std::optional<std::string_view> keyword;
  std::vector<ArgItem> values;
  values.reserve(items.size());
  auto flush = [&] {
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
    values.clear();
  };
  for (const Item& item : items) {
    if (item.is_comment()) {
      flush();
      const Item::Comment& comment = item.comment();
      push_comment(out, 0, comment.text, comment.trailing, width);
      keyword.reset();
    } else if (is_keyword(item.arg().text)) {
      flush();
      keyword = item.arg().text;
    } else {
      values.push_back(layout_item(item));
    }
  }
  flush();
  return out;
}

}  // namespace drux
