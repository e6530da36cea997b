#pragma once
/// The hand-written layer of the compiled-in command schema table: 55 schemas for
/// the commands whose layout needs more than plain keyword lists (condition lists,
/// modes, sections, list types, compound keywords). `builtin_schemas` lays them over
/// the generated table.

#include "schema/schema.hpp"

namespace drux {

/// A fresh map of the 55 hand-written schemas, keyed by lower-case command name.
SchemaMap hand_written_schemas();

/// The schema of an artifact-kind section of `install(TARGETS ...)`. With `namelink`
/// the NAMELINK words of the "LIBRARY" section are appended to the keyword lists.
FunctionSchema install_target_kind_schema(bool namelink);

}  // namespace drux
