#include <cstdio>

#include "main/commands.hpp"

namespace drux {

// The format run is not built yet; until it is, it must not pass for a success.
int run_format(const FormatArgs&) {
  write_out(stderr, "drux format: not implemented yet\n");
  return 1;
}

}  // namespace drux
