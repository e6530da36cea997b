#pragma once
/// The line ends of a file's text as formatting reads and writes them. A text that
/// holds a line feed, every one of them after a carriage return, is formatted as its
/// LF twin: the same text with the carriage return before each line feed taken out.
/// Each line feed of the twin's result then gets its carriage return back. Putting a
/// carriage return before every line feed of the twin gives the text back, so nothing
/// else differs between the two, and the layout itself only ever writes line feeds.
/// Any other text is formatted as it stands; a carriage return that no line feed
/// follows is a character like any other.

#include <cstdint>
#include <string>
#include <string_view>

#include "formatter/layout_settings.hpp"
#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

/// True when `text` holds a line feed and a carriage return stands before each one.
bool every_line_feed_after_carriage_return(std::string_view text);

/// `text` with the carriage return before each of its line feeds taken out; each line
/// feed must follow one.
std::string without_carriage_returns(std::string_view text);

/// `text` with a carriage return put before each of its line feeds.
std::string with_carriage_returns(std::string_view text);

/// A file's text as formatting reads it, parsed once: the text itself, or its LF twin
/// when every line feed follows a carriage return. Everything that formatting decides
/// about the file (the layout, the command left open, the `--no-scan` report) reads
/// `root()`, so a file and its LF checkout get the same answers.
class FileText {
 public:
  explicit FileText(std::string text);

  /// The tree that formatting reads: of the text, or of its LF twin. Its line numbers
  /// are the text's own, since both have the same line feeds.
  SyntaxNode root() const { return tree_.root(); }
  const SyntaxTree& tree() const { return tree_; }
  /// True when the tree is of the text's LF twin.
  bool read_as_twin() const { return crlf_; }
  /// The file's own text, as it was given.
  std::string_view text() const { return crlf_ ? std::string_view(text_) : tree_.text(); }
  /// `formatted`, a text written from `root()`, with the file's line ends: a carriage
  /// return before each line feed when the file was read as its twin.
  std::string with_file_line_ends(std::string formatted) const;

 private:
  /// True when the tree is of the twin.
  bool crlf_;
  /// The file's own text, kept only when the tree is of its twin.
  std::string text_;
  SyntaxTree tree_;
};

/// The formatted text of `file` (`format_tree` over its `root()`) with the file's line
/// ends. A file read as it stands can come out with a carriage return before every
/// line feed (the layout joined away the only line feeds without one); read again, it
/// is an LF twin's file, and it is formatted once more as one, so that formatting the
/// result again keeps it as it is.
std::string format_file(const FileText& file, const SchemaRegistry& registry, const LayoutSettings& settings,
                        bool* settled = nullptr);

}  // namespace drux
