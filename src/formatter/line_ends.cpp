/*
 * Converts between a text whose every line feed follows a carriage return and its LF twin, and
 * formats files through that twin. FileText decides once, when built, which text is parsed;
 * format_file formats its tree and puts the carriage returns back.
 */
#include "formatter/line_ends.hpp"

#include <algorithm>
#include <utility>

#include "formatter/formatter.hpp"
#include "parser/parser.hpp"

namespace drux {

bool every_line_feed_after_carriage_return(std::string_view text) {
  std::size_t line_feed = text.find('\n');
  if (line_feed == std::string_view::npos) return false;
  for (; line_feed != std::string_view::npos; line_feed = text.find('\n', line_feed + 1)) {
    if (line_feed == 0 || text[line_feed - 1] != '\r') return false;
  }
  return true;
}

std::string without_carriage_returns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos;
       start = line_feed, line_feed = text.find('\n', line_feed + 1)) {
    // Each segment after the first starts at a line feed and stops one byte before the next,
    // dropping the carriage return: "a\r\nb\r\n" gives "a", "\nb", then "\n".
    out.append(text.substr(start, line_feed - 1 - start));
  }
  out.append(text.substr(start));
  return out;
}

std::string with_carriage_returns(std::string_view text) {
  std::string out;
  out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  std::size_t start = 0;
  for (std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos;
       start = line_feed, line_feed = text.find('\n', line_feed + 1)) {
    out.append(text.substr(start, line_feed - start)).push_back('\r');
  }
  out.append(text.substr(start));
  return out;
}

FileText::FileText(std::string text)
    : crlf_(every_line_feed_after_carriage_return(text)),
      text_(crlf_ ? std::move(text) : std::string()),
      tree_(parse_text(crlf_ ? without_carriage_returns(text_) : std::move(text))) {}

std::string FileText::with_file_line_ends(std::string formatted) const {
  return crlf_ ? with_carriage_returns(formatted) : std::move(formatted);
}

std::string format_file(const FileText& file, const SchemaRegistry& registry, const LayoutSettings& settings,
                        bool* settled) {
  std::string output = file.with_file_line_ends(format_tree(file.root(), registry, settings, settled));
  if (!file.read_as_twin() && every_line_feed_after_carriage_return(output)) {
    // The new FileText is read as a twin, so this recursion goes one level deep at most, and that
    // call sets `settled`.
    return format_file(FileText(std::move(output)), registry, settings, settled);
  }
  return output;
}

}  // namespace drux
