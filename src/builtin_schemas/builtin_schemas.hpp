#pragma once
/// The compiled-in command schema table: the hand-written schemas laid over the
/// generated table, whole entries replaced by name.

#include "schema/schema.hpp"

namespace drux {

SchemaMap builtin_schemas();

}  // namespace drux
