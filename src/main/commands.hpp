#pragma once
/// The three subcommand runs. Each writes its output and messages to the standard
/// streams and returns the exit status of the process.

#include <cstdio>
#include <string_view>

#include "main/cli.hpp"

namespace drux {

int run_parse(const ParseArgs& args);
int run_format(const FormatArgs& args);
int run_scan(const ScanArgs& args);

/// Writes `text` to `stream` whole.
void write_out(std::FILE* stream, std::string_view text);

}  // namespace drux
