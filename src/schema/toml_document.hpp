#pragma once
/// Reading TOML documents whose bytes come from the user. The TOML library recurses
/// once per level of nesting while it builds, finishes and frees a tree, and its
/// whitespace test has no answer for some non-ASCII code points. So a text is looked
/// over before the library sees it, and the parsed tree is measured before any
/// recursive reader or writer walks it. A text that fails either check is unusable,
/// exactly like text that is not TOML, and the refusal says why and where.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "base/result.hpp"

namespace drux {

/// The deepest nesting of tables and arrays that a usable document may hold: a table
/// or array at the top level of a document stands at depth 1. Real configurations
/// stay below 10.
inline constexpr std::size_t kMaxTomlNesting = 128;

/// The reason given for a document that nests deeper than `kMaxTomlNesting`.
inline constexpr std::string_view kTomlTooDeep = "tables nest deeper than 128 levels";
static_assert(kMaxTomlNesting == 128, "the reason names the bound");

/// The TOML document `text`. It is refused when it is not TOML, nests tables and
/// arrays deeper than `kMaxTomlNesting`, or holds a non-ASCII character where the
/// TOML library would test it as whitespace: outside strings and comments (where
/// TOML allows none), right after a backslash in a multi-line basic string, or first
/// after a line-ending backslash. The reason of a refusal says where, and starts
/// "invalid TOML at line L, column C: " and the parser's description, "invalid TOML
/// at line L, column C: a non-ASCII character outside a string or comment",
/// "unsupported TOML at line L, column C: a non-ASCII character after a backslash in
/// a multi-line string", or is `kTomlTooDeep` and " at line L, column C". Lines
/// count from 1, columns from 1 in characters.
Result<toml::table, std::string> parse_toml_document(std::string_view text);

/// A depth that the tables and arrays of the document `text` cannot pass, worked out
/// from the text alone without recursion; nothing when the text holds a non-ASCII
/// character where the TOML library would test it as whitespace. The figure is
/// never below the depth of the tree that the library builds from any part of the
/// text; for a valid document it is at most twice that depth plus one, as each part
/// of a table header counts twice (it may name an array of tables).
std::optional<std::size_t> toml_text_nesting_bound(std::string_view text);

/// The deepest nesting of tables and arrays inside `value` (a table or array
/// directly in `value` stands at depth 1), measured without recursion.
std::size_t toml_nesting_depth(const toml::node& value);

}  // namespace drux
