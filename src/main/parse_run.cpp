/*
 * Runs parse: reads the file, parses it, prints the tree dump and a line feed, returning 0; a
 * failed read prints parse_read_failure and returns 1.
 */
#include <cstdio>
#include <string>
#include <utility>

#include "io/file_io.hpp"
#include "main/messages.hpp"
#include "main/subcommands.hpp"
#include "parser/parser.hpp"
#include "syntax/tree.hpp"

namespace drux {

int run_parse(const ParseArgs& args) {
  auto read = read_text_file(args.file);
  if (!read) {
    write_out(stderr, messages::parse_read_failure(read.error()));
    return 1;
  }
  SyntaxTree tree = parse_text(std::move(*read));
  std::string dump = dump_tree(tree);
  dump += '\n';
  write_out(stdout, dump);
  return 0;
}

}  // namespace drux
