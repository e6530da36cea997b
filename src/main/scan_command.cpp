#include <cstdio>

#include "main/commands.hpp"

namespace drux {

// The scan run is not built yet; until it is, it must not pass for a success.
int run_scan(const ScanArgs&) {
  write_out(stderr, "drux scan: not implemented yet\n");
  return 1;
}

}  // namespace drux
