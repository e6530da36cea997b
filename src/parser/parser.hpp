#pragma once
/// The parser: builds the lossless syntax tree of one CMake source text. It never
/// fails: what does not fit the command grammar becomes ERROR tokens, and the texts
/// of all tokens, in tree order, are the input byte for byte.

#include <string>

#include "syntax/tree.hpp"

namespace drux {

/// Parses `text` into a tree that owns its own copy of the text.
SyntaxTree parse_text(std::string text);

}  // namespace drux
