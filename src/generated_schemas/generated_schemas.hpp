#pragma once
/// The generated command schema table: positional counts and keyword lists of the
/// CMake commands and module functions. Its rows are sorted by name, one per command,
/// and every name is lower-case ASCII (letters a-z, digits and "_"). A schema from it
/// sets only `positional`, `options`, `one_value_keywords` and
/// `multi_value_keywords`; every call builds a fresh map that the caller owns.

#include "schema/schema.hpp"

namespace drux {

/// A fresh map from lower-case command name to schema; each call builds a new one.
SchemaMap generated_schemas();

}  // namespace drux
