#pragma once
/// The three subcommand runs. Each writes its output and messages to the standard
/// streams and returns the exit status of the process.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/analyzer.hpp"
#include "io/file_io.hpp"
#include "main/cli.hpp"

namespace drux {

int run_parse(const ParseArgs& args);
int run_format(const FormatArgs& args);
int run_scan(const ScanArgs& args);

/// Reads, parses and analyses every path in order, appending what it finds to
/// `results` and printing read failures and incomplete-schema warnings as it goes.
/// A path that cannot be read is passed over; returns false when there was one.
bool scan_files(const std::vector<std::string>& paths, std::vector<AnalysisResult>& results);
/// The same, appending the text and identity of each path from index `keep_from`
/// on to `kept`, in order, so that those files need not be read again. The paths
/// from index `found_from` to `keep_from` were found by discovery: each is read
/// only when it is a regular file (links followed), and anything else is passed
/// over with a warning that says what it is.
bool scan_files(const std::vector<std::string>& paths, std::vector<AnalysisResult>& results, std::size_t found_from,
                std::size_t keep_from, std::vector<FileSnapshot>& kept);

/// Writes `text` to `stream` whole.
void write_out(std::FILE* stream, std::string_view text);

}  // namespace drux
