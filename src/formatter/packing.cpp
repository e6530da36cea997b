/*
 * Turns one header and the values that belong to it into indented layout lines. pack_value_items
 * picks a strategy from the list type: greedy packing, path, n values per line, conditions split
 * at AND and OR, or command lines grouped by source line. Before that, the vertical-list rule can
 * turn a packed, path or n-per-line list into one value per line. pack_arg_items splits an item
 * list at its comments, packs each run of values through pack_value_items and places the comments
 * between the runs. When a strategy cannot apply, it falls back on pack_packed or
 * one_value_per_line, and every helper appends to the same LayoutLines.
 */
#include "formatter/packing.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "formatter/command_argv.hpp"

namespace drux {

namespace {

using Kind = ListType::Kind;

// The third field is false because lines built here never carry a comment; comments are placed
// only through push_comment.
void add_line(LayoutLines& out, std::string text, std::uint64_t indent) {
  out.push_back(LayoutLine{std::move(text), indent, false});
}

void add_line(LayoutLines& out, std::string_view text, std::uint64_t indent) {
  out.push_back(LayoutLine{std::string(text), indent, false});
}

/// The header (when not empty) at the base indent, then each value on a line of its own.
void one_value_per_line(LayoutLines& out, std::uint64_t base, std::span<const std::string_view> header,
                        std::span<const Item> values) {
  std::uint64_t value_indent = base;
  if (!header.empty()) {
    add_line(out, join_words(header), base);
    value_indent = base + 1;
  }
  for (const Item& value : values) add_line(out, value.text, value_indent);
}

// These overloads let fill_greedy and pack_packed take both Item values and the plain group
// strings that pack_command_argv passes in.
std::string_view text_of(const Item& item) { return item.text; }
std::string_view text_of(const std::string& text) { return text; }

/// Fills the values greedily into lines at `indent`.
template <typename Value>
void fill_greedy(LayoutLines& out, std::uint64_t indent, std::span<const Value> values, std::uint64_t width) {
  // A value always starts an empty line, so a value wider than width still stands whole on a line
  // of its own. A later value joins only when the current text, the separator that space_needed
  // reports and the value all fit within width.
  std::string current;
  for (const Value& value : values) {
    std::string_view text = text_of(value);
    if (current.empty()) {
      current = text;
    } else if (current.size() + space_needed(current, text) + text.size() <= width) {
      append_value(current, text);
    } else {
      add_line(out, std::move(current), indent);
      current = text;
    }
  }
  // The last open line is flushed here; an empty value list yields no lines at all.
  if (!current.empty()) add_line(out, std::move(current), indent);
}

/// The packed layout of `values` under `header`: the header and all values on one line
/// at `base` when they fit, otherwise the header alone and the values filled greedily
/// one level deeper. With an empty header the values are filled at `base`.
template <typename Value>
void pack_packed(LayoutLines& out, std::uint64_t base, std::span<const std::string_view> header,
                 std::span<const Value> values, std::uint64_t width) {
  if (header.empty()) {
    fill_greedy(out, base, values, width);
    return;
  }
  std::string joined = join_words(header);
  std::size_t header_length = joined.size();
  // Appending stops as soon as width is passed, because the answer is then known and a long list
  // need not be joined in full.
  for (const Value& value : values) {
    append_value(joined, text_of(value));
    if (joined.size() > width) break;
  }
  if (joined.size() <= width) {
    add_line(out, std::move(joined), base);
    return;
  }
  // Cutting back to header_length drops the appended values, so the header line is emitted without
  // them.
  joined.resize(header_length);
  add_line(out, std::move(joined), base);
  fill_greedy(out, base + 1, values, width);
}

void pack_path(LayoutLines& out, std::uint64_t base, std::span<const std::string_view> header,
               std::span<const Item> values, std::uint64_t width) {
  // An empty list goes to pack_packed, which emits the header alone, or nothing when there is no
  // header. A lone value without a header stands at base even when it is wider than width.
  if (values.empty()) {
    pack_packed(out, base, header, values, width);
  } else if (values.size() == 1 && header.empty()) {
    add_line(out, values[0].text, base);
  } else if (values.size() == 1) {
    std::string joined = join_words(header);
    std::string_view value = values[0].text;
    // A lone value joins its header only when the whole line fits; otherwise it goes one level
    // below the header. Two or more values always get one line each.
    if (joined.size() + space_needed(joined, value) + value.size() <= width) {
      append_value(joined, value);
      add_line(out, std::move(joined), base);
    } else {
      one_value_per_line(out, base, header, values);
    }
  } else {
    one_value_per_line(out, base, header, values);
  }
}

void pack_n_per_line(LayoutLines& out, std::uint64_t base, std::span<const std::string_view> header,
                     std::span<const Item> values, std::uint64_t width, std::uint64_t n) {
  // When n is below 2, the list goes one value per line; this covers the n_per_line(1) that the
  // vertical-list rule sets. When the count is not a multiple of n, the list is packed instead.
  if (n < 2) {
    one_value_per_line(out, base, header, values);
    return;
  }
  if (values.size() % n != 0) {
    pack_packed(out, base, header, values, width);
    return;
  }
  std::uint64_t value_indent = base;
  if (!header.empty()) {
    add_line(out, join_words(header), base);
    value_indent = base + 1;
  }
  // Each chunk of n values is joined with single spaces. Example: with n 2, the values A 1 B 2
  // give the lines "A 1" and "B 2" one level below the header. Five values give 5 % 2 = 1 and go
  // to pack_packed. No values give 0 % n = 0, so only the header line appears.
  for (std::size_t start = 0; start < values.size(); start += n) {
    std::span<const Item> chunk = values.subspan(start, n);
    std::string joined;
    for (const Item& value : chunk) {
      if (&value != &chunk.front()) joined.push_back(' ');
      joined.append(value.text);
    }
    if (joined.size() <= width) {
      add_line(out, std::move(joined), value_indent);
    } else {
      // When a chunk is too wide, its first value stays at the value level and the rest go one
      // level deeper.
      add_line(out, chunk.front().text, value_indent);
      for (const Item& value : chunk.subspan(1)) add_line(out, value.text, value_indent + 1);
    }
  }
}

void pack_condition(LayoutLines& out, std::uint64_t base, std::span<const std::string_view> header,
                    std::span<const Item> values, std::uint64_t width) {
  // The header opens the first line. depth counts open parentheses. A ")" lowers depth before it
  // is placed, and a "(" raises it only afterwards, so both sit at the outer level.
  std::string current = join_words(header);
  std::uint64_t current_indent = base;
  std::uint64_t depth = 0;
  for (const Item& value : values) {
    std::string_view text = value.text;
    // The depth > 0 test keeps an unmatched ")" from wrapping the unsigned counter.
    if (text == ")" && depth > 0) --depth;
    // With an empty header, the first value opens the line, even when it is AND or OR.
    if (current.empty()) {
      current = text;
    } else if (text == "AND" || text == "OR") {
      add_line(out, std::move(current), current_indent);
      current = text;
      current_indent = base + depth;
    } else if (current.size() + space_needed(current, text) + text.size() <= width) {
      append_value(current, text);
    } else {
      add_line(out, std::move(current), current_indent);
      current = text;
      current_indent = base + depth + 1;
    }
    if (text == "(") ++depth;
  }
  if (!current.empty()) add_line(out, std::move(current), current_indent);
}

void pack_command_argv_list(LayoutLines& out, std::int64_t threshold, std::uint64_t base,
                            std::span<const std::string_view> header, std::span<const Item> values,
                            std::uint64_t width) {
  // Groups of consecutive values that stood on one source line: [starts[i], starts[i+1]).
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i == 0) {
      starts.push_back(0);
    } else if (values[i - 1].line.has_value() &&
               (!values[i].line.has_value() || *values[i].line != *values[i - 1].line)) {
      starts.push_back(i);
    }
  }
  std::int64_t group_count = static_cast<std::int64_t>(starts.size());
  // The views point into the Items' text, so they are valid only while values is.
  auto texts_of = [](std::span<const Item> items) {
    std::vector<std::string_view> texts;
    texts.reserve(items.size());
    for (const Item& item : items) texts.push_back(item.text);
    return texts;
  };
  // Grouping by source line needs a non-negative threshold, at least two groups and at least
  // threshold groups. Otherwise the whole list is packed as one command line under the header at
  // base.
  if (threshold >= 0 && group_count >= 2 && group_count >= threshold) {
    std::uint64_t group_indent = base;
    if (!header.empty()) {
      add_line(out, join_words(header), base);
      group_indent = base + 1;
    }
    // This end marker lets the last group span starts[g] to starts[g+1] like every other group.
    starts.push_back(values.size());
    for (std::size_t g = 0; g + 1 < starts.size(); ++g) {
      std::vector<std::string_view> texts = texts_of(values.subspan(starts[g], starts[g + 1] - starts[g]));
      append_lines(out, pack_command_argv(group_indent, {}, texts, width));
    }
    return;
  }
  std::vector<std::string_view> texts = texts_of(values);
  append_lines(out, pack_command_argv(base, header, texts, width));
}

/// Whether the vertical-list rule lays the values out one per line.
bool vertical_list(std::int64_t threshold, std::span<const Item> values, std::uint64_t offset) {
  // A negative threshold turns the rule off. A threshold of 0 makes every non-empty list vertical.
  if (threshold < 0 || values.empty()) return false;
  if (threshold == 0) return true;
  auto t = static_cast<std::uint64_t>(threshold);
  // offset lowers the threshold, clamped at 0, and k is never below 2. Example: threshold 4 with
  // offset 1 gives k 3, so at least three values are needed, none of the first three a comment and
  // each on a different source line from the one before. With offset 5, k is 2.
  std::uint64_t d = offset > t ? 0 : t - offset;
  std::uint64_t k = std::max<std::uint64_t>(d, 2);
  if (values.size() < k) return false;
  for (std::uint64_t i = 0; i < k; ++i)
    if (values[i].is_comment) return false;
  for (std::uint64_t i = 1; i < k; ++i)
    if (values[i].line == values[i - 1].line) return false;
  return true;
}

}  // namespace

LayoutLines pack_command_argv(std::uint64_t indent, std::span<const std::string_view> header,
                              std::span<const std::string_view> values, std::uint64_t width) {
  // Tokens are merged into groups, and each group is packed as one unit, so a group is never split
  // across lines.
  std::vector<std::string> groups = group_command_argv(values);
  LayoutLines out;
  pack_packed(out, indent, header, std::span<const std::string>(groups), width);
  return out;
}

LayoutLines pack_value_items(std::int64_t threshold, std::uint64_t base_indent,
                             std::span<const std::string_view> header, std::span<const Item> values,
                             std::uint64_t width, ListType list_type, std::uint64_t offset) {
  LayoutLines out;
  // Command lines skip the vertical-list rule; for them, threshold decides only the grouping by
  // source line.
  if (list_type.kind == Kind::command_argv) {
    pack_command_argv_list(out, threshold, base_indent, header, values, width);
    return out;
  }
  bool rule_applies =
      list_type.kind == Kind::packed || list_type.kind == Kind::path || list_type.kind == Kind::n_per_line;
  // Condition lists are never turned vertical.
  if (rule_applies && vertical_list(threshold, values, offset)) list_type = ListType::n_per_line(1);
  if (header.empty() && values.empty()) return out;
  switch (list_type.kind) {
    case Kind::packed: pack_packed(out, base_indent, header, values, width); break;
    case Kind::path: pack_path(out, base_indent, header, values, width); break;
    case Kind::n_per_line: pack_n_per_line(out, base_indent, header, values, width, list_type.n); break;
    case Kind::condition: pack_condition(out, base_indent, header, values, width); break;
    case Kind::command_argv: break;
  }
  return out;
}

LayoutLines pack_arg_items(std::int64_t threshold, std::span<const std::string_view> header_words,
                           std::span<const Item> items, std::uint64_t width, ListType list_type) {
  // With no items, the header is emitted alone at level 0, or nothing is emitted when there is no
  // header.
  if (items.empty()) return pack_value_items(threshold, 0, header_words, {}, width, list_type, 0);

  bool header_flag = !header_words.empty();
  std::vector<std::string_view> header(header_words.begin(), header_words.end());
  // The position after the last value, so that "a value follows item i" is i < value_end.
  std::size_t value_end = 0;
  // value_end stays 0 when every item is a comment, and then no comment counts as lying before a
  // value.
  for (std::size_t i = items.size(); i > 0; --i) {
    if (!items[i - 1].is_comment) {
      value_end = i;
      break;
    }
  }
  bool comment_before_value = false;
  for (std::size_t i = 0; i < value_end; ++i) {
    if (items[i].is_comment) {
      comment_before_value = true;
      break;
    }
  }

  LayoutLines out;
  std::uint64_t base = 0;
  // When a comment lies before some value, the header moves to its own line at level 0 and the
  // runs that follow go to level 1. This lets the comments sit between the values under the
  // header.
  if (comment_before_value && header_flag) {
    add_line(out, join_words(header), 0);
    header.clear();
    base = 1;
  }

  std::size_t run_start = 0;  // the pending run is items[run_start, i)
  // Each comment closes the pending run, which is packed and then followed by the comment. Only
  // the first packed run gets the header, because the header is cleared after every pack.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (!item.is_comment) continue;
    bool value_follows = i < value_end;
    std::span<const Item> run = items.subspan(run_start, i - run_start);
    // For a trailing comment that still has values after it, a trial packing checks that the
    // comment fits after the run's last line with a gap of 2. Example: width 40, a last line of 30
    // and a comment of 10 give 42, so all values but the last are packed first. The last value
    // then gets a line of its own for the comment to trail.
    if (value_follows && item.trailing && !run.empty()) {
      LayoutLines trial = pack_value_items(threshold, base, header, run, width, list_type, 0);
      if (!trial.empty() && trial.back().text.size() + 2 + item.text.size() > width) {
        append_lines(out, pack_value_items(threshold, base, header, run.first(run.size() - 1), width, list_type, 0));
        header.clear();
        run = run.last(1);
      }
    }
    append_lines(out, pack_value_items(threshold, base, header, run, width, list_type, 0));
    header.clear();
    run_start = i + 1;
    // A comment between values sits one level below the header when there is one, and the next run
    // continues at that level. A comment after the last value, or in a list without a header, goes
    // to level 0.
    std::uint64_t comment_indent = value_follows && header_flag ? 1 : 0;
    base = comment_indent;
    push_comment(out, comment_indent, item.text, item.trailing, width);
  }
  // These are the values after the last comment. When the list ends in a comment, this run is
  // empty and the header is already cleared, so no line appears. With no comments at all, the
  // whole list is packed with its header at level 0.
  append_lines(out, pack_value_items(threshold, base, header, items.subspan(run_start), width, list_type, 0));
  return out;
}

}  // namespace drux
