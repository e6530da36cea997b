#include "main/driver.hpp"

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "main/cli.hpp"
#include "main/messages.hpp"
#include "main/subcommands.hpp"

namespace drux {

void write_out(std::FILE* stream, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

namespace {

int dispatch(const Cli& cli) {
  struct Visitor {
    int operator()(const ParseArgs& args) const { return run_parse(args); }
    int operator()(const FormatArgs& args) const { return run_format(args); }
    int operator()(const ScanArgs& args) const { return run_scan(args); }
  };
  return std::visit(Visitor{}, cli.subcommand);
}

/// Flushes standard output. Output that could not be written (a full disk, a
/// closed descriptor) turns a successful run into a failed one.
int finish_stdout(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  int error = errno;
  write_out(stderr, messages::stdout_write_failure(error));
  return status == 0 ? 1 : status;
}

int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  auto parsed = parse_command_line(args);
  if (!parsed) {
    const CliExit& exit = parsed.error();
    write_out(stdout, exit.out);
    write_out(stderr, exit.err);
    return finish_stdout(exit.status);
  }
  return finish_stdout(dispatch(*parsed));
}

}  // namespace

int run_main(int argc, char** argv) {
  // A text too long to hold (a setting that asks for lines of more bytes than memory
  // has, or an input whose output does not fit) ends the run at the allocation that
  // fails. Files are written only after their whole text is built, so the file at
  // hand is left as it was.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::fflush(stdout);
  write_out(stderr, messages::out_of_memory());
  return 1;
}

}  // namespace drux
