#include "parser/parser.hpp"

#include <utility>

namespace drux {

Parser::Parser(std::string text) : builder_(std::move(text)), lexer_(builder_.text()) {
  // Most tokens of real CMake files are a few bytes long.
  builder_.reserve_tokens(builder_.text().size() / 4 + 16);
  advance();
}

void Parser::advance() {
  std::optional<SyntaxKind> kind = lexer_.next();
  if (!kind) {
    current_.reset();
    return;
  }
  current_ = Current{*kind, lexer_.start(), lexer_.end()};
}

void Parser::bump_as(SyntaxKind kind) {
  builder_.token(kind, current_->start, current_->end);
  advance();
}

void Parser::eat_trivia() {
  while (current_ && (current_->kind == SyntaxKind::WHITESPACE || current_->kind == SyntaxKind::COMMENT))
    bump_as(current_->kind);
}

SyntaxTree Parser::parse() && {
  while (current_) {
    eat_trivia();
    if (!current_) break;

    builder_.start_command();
    // The first token names the command; anything but an unquoted argument there is
    // kept as an error token with its text.
    bump_as(current_->kind == SyntaxKind::UNQUOTED_ARGUMENT ? SyntaxKind::UNQUOTED_ARGUMENT : SyntaxKind::ERROR);
    eat_trivia();

    if (current_ && current_->kind == SyntaxKind::L_PAREN) {
      bump_as(SyntaxKind::L_PAREN);
      // The depth only decides where the command ends; nested parentheses stay flat.
      std::size_t depth = 1;
      while (current_) {
        SyntaxKind kind = current_->kind;
        bump_as(kind);
        if (kind == SyntaxKind::R_PAREN) {
          if (--depth == 0) break;
        } else if (kind == SyntaxKind::L_PAREN) {
          ++depth;
        }
      }
    }
    builder_.finish_command();
  }
  return std::move(builder_).finish();
}

SyntaxTree parse_text(std::string text) { return Parser(std::move(text)).parse(); }

}  // namespace drux
