#pragma once
/// Parts of the scan run that stand alone and are tested on their own.

#include <string>

#include <toml++/toml.h>

#include "base/result.hpp"
#include "schema/schema.hpp"

namespace drux {

/// The `.druxrc` document `text` (empty for a file that does not exist yet) with
/// every schema of `registry` stored under `function_schemas` as a table of its
/// `options`, `one_value_keywords` and `multi_value_keywords`, replacing an entry
/// of exactly the same name whole. Other keys and entries keep their values. On
/// failure, the message to print (without its line feed).
Result<toml::table, std::string> update_druxrc_document(const std::string& text, const SchemaRegistry& registry);

/// The text that `scan --write` stores: the updated `.druxrc` `document` in the
/// pretty layout. On failure, the message (with its line feed) that refuses to
/// store it: a text that would not read back as a usable TOML document is refused,
/// so the file is never replaced by one that drux cannot read.
Result<std::string, std::string> druxrc_text(const toml::table& document);

}  // namespace drux
