#pragma once
/// The compiled-in command schema table: the hand-written schemas laid over the
/// generated table, whole entries replaced by name.

#include "schema/schema.hpp"

namespace drux {

/// A fresh table on each call: the generated table with the 55 hand-written entries
/// laid over it, so that 348 command names are known.
SchemaMap builtin_schemas();

}  // namespace drux
