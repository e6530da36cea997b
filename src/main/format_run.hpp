#pragma once
/// Parts of the format run that stand alone and are tested on their own.

#include <cstdint>
#include <string>
#include <string_view>

#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

/// The `--no-scan` reports for one file: one line for each command of `root` that
/// has a name but no schema in `registry`, and that has a comment among its
/// arguments or whose one-line text (name, "(", the arguments joined by single
/// spaces, ")") is longer than `line_width` bytes. Empty when nothing is reported.
std::string missing_schema_report(std::string_view path, SyntaxNode root, const SchemaRegistry& registry,
                                  std::uint64_t line_width);

}  // namespace drux
