#pragma once
/// The line ends of a file's text as formatting reads and writes them. A text whose
/// every line feed follows a carriage return is formatted as its LF twin: the same
/// text with the carriage return before each line feed taken out. Every line feed of
/// the twin's result then gets its carriage return back. Putting a carriage return
/// before every line feed of the twin gives the text back, so nothing else differs
/// between the two, and the layout itself only ever writes line feeds. Pure
/// functions over text; a carriage return that no line feed follows is kept as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace drux {

/// How many carriage returns stand directly before every line feed of `text`: the
/// fewest that any one of its line feeds follows, and 0 when it holds no line feed.
/// A text whose every line feed follows a carriage return has 1 or more; a text whose
/// lines all end in CR CR LF has 2, since its LF twin is again such a text.
std::size_t carriage_returns_before_line_feeds(std::string_view text);

/// `text` with `count` carriage returns taken from before each of its line feeds,
/// each of which follows at least `count` of them.
std::string without_carriage_returns(std::string_view text, std::size_t count);

/// `text` with `count` carriage returns put before each of its line feeds.
std::string with_carriage_returns(std::string_view text, std::size_t count);

}  // namespace drux
