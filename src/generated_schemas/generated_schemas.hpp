#pragma once
/// The generated command schema table: positional counts and keyword lists of the
/// CMake commands and module functions.

#include "schema/schema.hpp"

namespace drux {

/// A fresh map from lower-case command name to schema; each call builds a new one.
SchemaMap generated_schemas();

}  // namespace drux
