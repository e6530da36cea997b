#include "generated_schemas/generated_schemas.hpp"

namespace drux {

SchemaMap generated_schemas() { return {}; }

}  // namespace drux
