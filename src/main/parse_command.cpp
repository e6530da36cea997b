/*
 * Runs the parse subcommand: reads the file, parses it into a syntax tree and prints its dump,
 * plus a line feed.
 */
#include <cstdio>
#include <string>
#include <variant>

#include "main/commands.hpp"
#include "config/file_io.hpp"
#include "parser/parser.hpp"
#include "syntax/tree.hpp"

namespace drux {

int run_parse(const ParseArgs& args) {
  auto read = read_text_file(args.file);
  // On a read failure only standard error gets output, and 1 is returned.
  if (auto* error = std::get_if<IoError>(&read)) {
    write_out(stderr, "Failed to read file: " + describe(*error) + "\n");
    return 1;
  }
  SyntaxTree tree = parse_text(std::move(std::get<std::string>(read)));
  std::string dump = dump_tree(tree);
  dump += '\n';
  write_out(stdout, dump);
  return 0;
}

}  // namespace drux
