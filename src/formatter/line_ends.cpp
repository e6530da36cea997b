#include "formatter/line_ends.hpp"

#include <algorithm>
#include <limits>

namespace drux {

std::size_t carriage_returns_before_line_feeds(std::string_view text) {
  std::size_t fewest = std::numeric_limits<std::size_t>::max();
  std::size_t line_feed = text.find('\n');
  if (line_feed == std::string_view::npos) return 0;
  // A text with line feeds alone is told at its first line feed.
  for (std::size_t start = 0; line_feed != std::string_view::npos && fewest > 0;
       start = line_feed + 1, line_feed = text.find('\n', start)) {
    std::size_t count = 0;
    while (count < fewest && line_feed - count > start && text[line_feed - count - 1] == '\r') ++count;
    fewest = count;
  }
  return fewest;
}

std::string without_carriage_returns(std::string_view text, std::size_t count) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos;
       start = line_feed, line_feed = text.find('\n', line_feed + 1)) {
    out.append(text.substr(start, line_feed - count - start));
  }
  out.append(text.substr(start));
  return out;
}

std::string with_carriage_returns(std::string_view text, std::size_t count) {
  std::size_t line_feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::string out;
  out.reserve(text.size() + line_feeds * count);
  std::size_t start = 0;
  for (std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos;
       start = line_feed, line_feed = text.find('\n', line_feed + 1)) {
    out.append(text.substr(start, line_feed - start)).append(count, '\r');
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace drux
