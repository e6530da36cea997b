#include "builtin_schemas/builtin_schemas.hpp"

#include "builtin_schemas/hand_written_schemas.hpp"
#include "generated_schemas/generated_schemas.hpp"

namespace drux {

SchemaMap builtin_schemas() {
  SchemaMap result = generated_schemas();
  // A hand-written entry replaces the generated one whole, never field by field.
  for (auto& [name, schema] : hand_written_schemas()) result.insert_or_assign(name, std::move(schema));
  return result;
}

}  // namespace drux
