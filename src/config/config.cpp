#include "config/config.hpp"

#include "builtin_schemas/builtin_schemas.hpp"

namespace drux {

// Placeholder until the readers land: the defaults over the compiled-in table.
Config Config::discover() {
  Config config;
  config.function_schemas.schemas = builtin_schemas();
  return config;
}

}  // namespace drux
