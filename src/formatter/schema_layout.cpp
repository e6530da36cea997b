/*
 * Lays out a command's arguments as leveled lines according to its schema. layout_items sends a
 * list that starts with a mode word to layout_mode. Otherwise it packs the leading positional
 * arguments and hands the rest to PartLayout. PartLayout's run loop classifies each word and calls
 * the part function for its kind; each part appends to the shared output and returns where the
 * next part starts. Sections and modes recurse into layout_items with their own schema.
 * PartLayout's flags carry what earlier parts did into later ones: whether an option may join the
 * last line, and whether an indented list has appeared.
 */
#include "formatter/schema_layout.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/packing.hpp"

namespace drux {

namespace {

bool any_indented(std::span<const LayoutLine> lines) {
  return std::any_of(lines.begin(), lines.end(), [](const LayoutLine& l) { return l.indent > 0; });
}

/// Joins `word` onto the last line when that line is at level 0 without a comment and
/// the word fits there. Returns whether it did.
bool join_onto_last(LayoutLines& lines, std::string_view word, std::uint64_t width) {
  if (lines.empty()) return false;
  LayoutLine& last = lines.back();
  if (last.indent != 0 || last.has_comment) return false;
  if (last.text.size() + space_needed(last.text, word) + word.size() > width) return false;
  append_value(last.text, word);
  return true;
}

/// The end of a list that starts at `from`: the first non-comment item that is a
/// keyword of `schema`, or the end of the items. Comments before it belong to the list.
std::size_t list_end(std::span<const Item> items, std::size_t from, const FunctionSchema& schema) {
  // A comment never ends a list, even when its text equals a keyword.
  for (std::size_t i = from; i < items.size(); ++i)
    if (!items[i].is_comment && schema.is_any_keyword(items[i].text)) return i;
  return items.size();
}

bool non_comment_from(std::span<const Item> items, std::size_t from) {
  for (std::size_t i = from; i < items.size(); ++i)
    if (!items[i].is_comment) return true;
  return false;
}

// This is declared ahead because layout_mode and PartLayout::section call it recursively.
LayoutLines layout_items(std::int64_t threshold, std::span<const Item> items, const FunctionSchema& schema,
                         bool use_positional, std::uint64_t width, std::uint64_t first_line_width,
                         std::uint64_t offset);

/// The layout of a command whose first item is the mode word of `mode`.
LayoutLines layout_mode(std::int64_t threshold, std::span<const Item> items, const FunctionSchema& mode,
                        std::uint64_t width, std::uint64_t first_line_width, std::uint64_t offset) {
  // The caller guarantees that items[0] is the mode word. When the mode has no positional count,
  // or its max is 0, no words join the first line.
  std::string_view mode_word = items[0].text;
  std::optional<std::uint64_t> limit;
  if (mode.positional && mode.positional->max != 0) limit = mode.positional->max;

  std::size_t pos = 1;
  const Item* mode_comment = nullptr;
  // This moves pos past a trailing comment directly after the mode word, or after its words when
  // none came before them. At most one comment ends up on the first line.
  auto take_trailing_comment = [&] {
    if (pos < items.size() && items[pos].is_comment && items[pos].trailing) mode_comment = &items[pos++];
  };
  take_trailing_comment();
  std::vector<std::string_view> words;
  if (limit) {
    // Taking words stops at the limit, at a comment, or at any keyword of the mode.
    while (pos < items.size() && words.size() < *limit && !items[pos].is_comment &&
           !mode.is_any_keyword(items[pos].text)) {
      words.push_back(items[pos++].text);
    }
  }
  if (!words.empty() && mode_comment == nullptr) take_trailing_comment();

  std::string first(mode_word);
  for (std::string_view word : words) append_value(first, word);
  auto add_comment = [&](std::string& line) {
    if (mode_comment == nullptr) return;
    line.append("  ");
    line.append(mode_comment->text);
  };
  add_comment(first);

  LayoutLines out;
  bool has_comment = mode_comment != nullptr;
  // Only two or more words are broken up. When the joined first line exceeds first_line_width, the
  // mode word and its comment stand alone, and each word gets a line of its own at level 0. A
  // single word stays on the first line however long it is.
  if (words.size() >= 2 && first.size() > first_line_width) {
    std::string head(mode_word);
    add_comment(head);
    out.push_back(LayoutLine{std::move(head), 0, has_comment});
    for (std::string_view word : words) out.push_back(LayoutLine{std::string(word), 0, false});
  } else {
    out.push_back(LayoutLine{std::move(first), 0, has_comment});
  }
  // consumed counts the comment and the words taken after the mode word, and it lowers the
  // vertical-list threshold for what follows. Example: mode word, comment and two words leave pos
  // at 4, so consumed is 3.
  std::uint64_t consumed = pos - 1;
  // Because use_positional is false here, positional_count applies no cap, and every leading plain
  // word left over counts as positional.
  append_lines(out, layout_items(threshold, items.subspan(pos), mode, false, width, width, offset + consumed));
  return out;
}

/// The number of leading positional arguments.
std::size_t positional_count(std::span<const Item> items, const FunctionSchema& schema, bool use_positional) {
  std::optional<std::uint64_t> limit;
  // No limit applies when use_positional is false, when the schema has no positional count, or
  // when its max is 0. Every leading item up to the first comment or keyword then counts.
  if (use_positional && schema.positional && schema.positional->max != 0) limit = schema.positional->max;
  // Example: with max 1, the items V x CACHE have two plain items before the first keyword, and
  // that keyword is CACHE, so the limit becomes 2. With one or three plain items, it stays 1.
  // Comments are skipped in this count.
  if (limit == 1u && schema.subparsers.contains("CACHE")) {
    // The variable and its value of a command with a CACHE section both stay positional.
    std::size_t plain_before = 0;
    for (const Item& item : items) {
      if (item.is_comment) continue;
      if (schema.is_any_keyword(item.text)) {
        if (item.text == "CACHE" && plain_before == 2) limit = 2;
        break;
      }
      ++plain_before;
    }
  }
  std::size_t count = 0;
  while (count < items.size() && !items[count].is_comment && !schema.is_any_keyword(items[count].text) &&
         (!limit || count < *limit)) {
    ++count;
  }
  return count;
}

/// The state of the main loop over the keyword parts of one command.
struct PartLayout {
  // out and schema are references, so a PartLayout must not outlive the output and schema it was
  // built with.
  std::int64_t threshold;
  std::span<const Item> items;
  const FunctionSchema& schema;
  std::uint64_t width;
  LayoutLines& out;
  // Options set joining_allowed and every other keyword part clears it; run_of_words keeps it only
  // while no keyword has been seen. indented_list_seen stays set once a section or value list has
  // produced an indented line.
  bool joining_allowed = true;
  bool keyword_seen = false;
  bool indented_list_seen = false;

  /// Each function lays out the part that starts at `pos` and returns the position
  /// after the items it consumed.
  std::size_t option(std::size_t pos) {
    std::string_view word = items[pos].text;
    // Consecutive options collect on one level-0 line for as long as width allows.
    if (!(joining_allowed && join_onto_last(out, word, width))) out.push_back(LayoutLine{std::string(word), 0, false});
    joining_allowed = true;
    keyword_seen = true;
    return pos + 1;
  }

  std::size_t one_value_keyword(std::size_t pos) {
    // The keyword takes the next item as its value on the same line, whatever the width. A comment
    // in that place is left for run to emit, and a keyword at the end of the items takes nothing.
    std::string line(items[pos].text);
    std::size_t next = pos + 1;
    if (next < items.size() && !items[next].is_comment) {
      line.push_back(' ');
      line.append(items[next].text);
      ++next;
    }
    out.push_back(LayoutLine{std::move(line), 0, false});
    joining_allowed = false;
    keyword_seen = true;
    return next;
  }

  std::size_t section(std::size_t pos, const FunctionSchema& section_schema) {
    std::string_view keyword = items[pos].text;
    std::size_t start = pos + 1;
    std::size_t end = start;
    // A section runs until a word that is a keyword of the enclosing schema but not of the
    // section, so shared keywords stay inside the section.
    while (end < items.size() &&
           !(schema.is_any_keyword(items[end].text) && !section_schema.is_any_keyword(items[end].text))) {
      ++end;
    }
    std::span<const Item> section_items = items.subspan(start, end - start);
    bool is_last = !non_comment_from(items, end);
    // The section is laid out in the width minus its keyword length, clamped at 0. Example: width
    // 80 with a 5-letter keyword gives 75.
    std::uint64_t section_width = width > keyword.size() ? width - keyword.size() : 0;
    LayoutLines lines = layout_items(threshold, section_items, section_schema, true, section_width, section_width, 0);

    std::size_t first_added = out.size();
    if (lines.empty()) {
      out.push_back(LayoutLine{std::string(keyword), 0, false});
    } else {
      bool has_comment =
          std::any_of(section_items.begin(), section_items.end(), [](const Item& item) { return item.is_comment; });
      bool joined_whole = false;
      // A section with no comment and no indented line is first tried as one line after its
      // keyword, measured against the full width.
      if (!has_comment && !any_indented(lines)) {
        std::string joined(keyword);
        for (const LayoutLine& line : lines) append_value(joined, line.text);
        if (joined.size() <= width) {
          out.push_back(LayoutLine{std::move(joined), 0, false});
          joined_whole = true;
        }
      }
      if (!joined_whole) {
        // Otherwise the section's lines move one level in, unless it is the last part and no
        // indented list came before. Only in that case can the first line stay at level 0. A
        // section with positional arguments can then join that first line to its keyword, provided
        // the keyword, a space and the line fit.
        if (!is_last || indented_list_seen)
          for (LayoutLine& line : lines) ++line.indent;
        const LayoutLine& first = lines.front();
        bool has_positional = section_schema.positional && section_schema.positional->max != 0;
        if (has_positional && first.indent == 0 && keyword.size() + 1 + first.text.size() <= width) {
          std::string joined(keyword);
          joined.push_back(' ');
          joined.append(first.text);
          out.push_back(LayoutLine{std::move(joined), 0, first.has_comment});
          out.insert(out.end(), std::make_move_iterator(lines.begin() + 1), std::make_move_iterator(lines.end()));
        } else {
          out.push_back(LayoutLine{std::string(keyword), 0, false});
          append_lines(out, std::move(lines));
        }
      }
    }
    // Only the lines this section added are checked.
    if (any_indented(std::span<const LayoutLine>(out).subspan(first_added))) indented_list_seen = true;
    joining_allowed = false;
    keyword_seen = true;
    return end;
  }

  std::size_t compound_keyword(std::size_t pos, const CompoundListKeyword& compound) {
    std::size_t start = pos + 1;
    std::size_t end = list_end(items, start, schema);
    std::size_t list_size = end - start;
    std::size_t matched = 0;
    // Headers are tried in order. A header longer than the list is skipped, and an empty header
    // ends the search with nothing matched. The first header whose words equal the list's first
    // items, ignoring ASCII case and with none of those items a comment, moves onto the keyword's
    // line.
    for (const std::vector<std::string>& header : compound.headers) {
      if (header.size() > list_size) continue;
      if (header.empty()) break;
      bool match = true;
      for (std::size_t j = 0; j < header.size() && match; ++j) {
        const Item& item = items[start + j];
        match = !item.is_comment && ascii_iequals(item.text, header[j]);
      }
      if (match) {
        matched = header.size();
        break;
      }
    }
    std::string header_line(items[pos].text);
    for (std::size_t j = 0; j < matched; ++j) append_value(header_line, items[start + j].text);
    // The header line joins the last line whenever it fits, whatever joining_allowed says.
    if (!join_onto_last(out, header_line, width)) out.push_back(LayoutLine{std::move(header_line), 0, false});
    std::span<const Item> values = items.subspan(start + matched, end - start - matched);
    append_lines(out, pack_arg_items(threshold, {}, values, width, compound.list_type));
    joining_allowed = false;
    keyword_seen = true;
    return end;
  }

  std::size_t value_list(std::size_t pos) {
    std::string_view keyword = items[pos].text;
    std::size_t start = pos + 1;
    std::size_t end = list_end(items, start, schema);
    ListType type = schema.list_type(keyword);
    LayoutLines lines = pack_arg_items(threshold, std::span<const std::string_view>(&keyword, 1),
                                       items.subspan(start, end - start), width, type);
    bool is_last = end == items.size();
    // A list that reaches the end of the items, with no indented list before it and not a command
    // line, moves each indented line up one level, so its values are not indented under the
    // keyword.
    if (is_last && !indented_list_seen && type.kind != ListType::Kind::command_argv) {
      for (LayoutLine& line : lines)
        if (line.indent > 0) --line.indent;
    } else if (any_indented(lines)) {
      indented_list_seen = true;
    }
    append_lines(out, std::move(lines));
    joining_allowed = false;
    keyword_seen = true;
    return end;
  }

  std::size_t run_of_words(std::size_t pos) {
    // A word that no schema list claims takes the items up to the next keyword and is packed with
    // the schema's default list type.
    std::size_t end = list_end(items, pos + 1, schema);
    append_lines(out, pack_arg_items(threshold, {}, items.subspan(pos, end - pos), width, schema.default_list_type));
    joining_allowed = joining_allowed && !keyword_seen;
    return end;
  }

  void run(std::size_t pos) {
    while (pos < items.size()) {
      const Item& item = items[pos];
      std::string_view word = item.text;
      // The tests run in this order, so a word that several schema lists name is handled by the
      // first test that matches. Comments go out at level 0.
      if (item.is_comment) {
        push_comment(out, 0, word, item.trailing, width);
        ++pos;
      } else if (contains(schema.options, word)) {
        pos = option(pos);
      } else if (contains(schema.one_value_keywords, word)) {
        pos = one_value_keyword(pos);
      } else if (const FunctionSchema* section_schema = schema.subparsers.find(word)) {
        pos = section(pos, *section_schema);
      } else if (const CompoundListKeyword* compound = find_compound(word)) {
        pos = compound_keyword(pos, *compound);
      } else if (contains(schema.multi_value_keywords, word) || contains(schema.simple_keywords, word)) {
        pos = value_list(pos);
      } else {
        pos = run_of_words(pos);
      }
    }
  }

  const CompoundListKeyword* find_compound(std::string_view word) const {
    // The compound keyword's name must match the word exactly, case included.
    for (const CompoundListKeyword& compound : schema.compound_list_keywords)
      if (compound.name == word) return &compound;
    return nullptr;
  }
};

LayoutLines layout_items(std::int64_t threshold, std::span<const Item> items, const FunctionSchema& schema,
                         bool use_positional, std::uint64_t width, std::uint64_t first_line_width,
                         std::uint64_t offset) {
  // A mode word counts only as the first item and only when that item is not a comment;
  // layout_mode then lays out the whole list.
  if (!items.empty() && !items[0].is_comment) {
    if (const FunctionSchema* mode = schema.modes.find(items[0].text))
      return layout_mode(threshold, items, *mode, width, first_line_width, offset);
  }
  std::size_t count = positional_count(items, schema, use_positional);
  // The positional arguments are packed at level 0 with the given offset; first_line_width matters
  // only to a mode.
  LayoutLines out = pack_value_items(threshold, 0, {}, items.first(count), width, schema.default_list_type, offset);
  PartLayout parts{threshold, items, schema, width, out};
  parts.run(count);
  return out;
}

}  // namespace

LayoutLines layout_schema_args(std::int64_t threshold, std::span<const Item> items, const FunctionSchema& schema,
                               std::uint64_t width, std::uint64_t first_line_width, std::uint64_t offset) {
  // Passing use_positional as true lets the schema's positional max cap the positional arguments.
  return layout_items(threshold, items, schema, true, width, first_line_width, offset);
}

}  // namespace drux
