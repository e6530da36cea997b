#pragma once
/// The command-line driver. Only this module prints, reads the environment or
/// decides the exit status.

namespace drux {

/// Runs drux with the process arguments and returns the exit status.
int run_main(int argc, char** argv);

}  // namespace drux
