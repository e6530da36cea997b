#include "main/driver.hpp"

#include <cstdio>

namespace drux {

// Placeholder until the command line lands.
int run_main(int, char**) {
  std::fputs("drux: the command line is not built yet\n", stderr);
  return 1;
}

}  // namespace drux
