#include "builtin_schemas/builtin_schemas.hpp"

#include "generated_schemas/generated_schemas.hpp"

namespace drux {

SchemaMap builtin_schemas() { return generated_schemas(); }

}  // namespace drux
