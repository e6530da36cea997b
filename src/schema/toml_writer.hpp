#pragma once
/// Writing TOML text: the emitter that both the schema writer and the pretty
/// document writer build their text with, and the pretty layout of a whole parsed
/// document. Writing never throws; it fails only for values that TOML cannot hold
/// (bytes that are not UTF-8) and for tables nested deeper than `kMaxTomlNesting`,
/// which `parse_toml_document` would refuse to read back.

#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "base/result.hpp"
#include "schema/toml_document.hpp"

namespace drux {

/// A written TOML document, or the reason it could not be written.
using TomlWriteResult = Result<std::string, std::string>;

/// Appends `key` to `out` as TOML writes a key: bare when it is made of ASCII
/// letters, digits, "-" and "_" only, else a basic string.
void append_toml_key(std::string& out, std::string_view key);
/// Appends `text` to `out` as a TOML basic string; the characters that a basic
/// string cannot hold as they are become escape sequences. `text` must be UTF-8.
void append_toml_string(std::string& out, std::string_view text);

/// Collects the text of one document. The first string that TOML cannot hold
/// records an error; the text is then abandoned.
class TomlEmitter {
 public:
  /// Starts the table at `path`; every table but one at the start of the text is
  /// preceded by an empty line.
  void header(const std::vector<std::string>& path, bool array_of_tables = false);

  /// Starts the line `key = `; the caller appends the value and then calls `end_line`.
  void begin_line(std::string_view key) {
    append_key(key);
    out_ += " = ";
  }
  void end_line() { out_ += '\n'; }

  /// A key, as `append_toml_key` writes it.
  void append_key(std::string_view key);
  /// A basic string, as `append_toml_string` writes it.
  void append_string(std::string_view text);
  /// A one-line array of basic strings.
  void append_string_list(const std::vector<std::string>& words);
  /// `text` as it is: punctuation and values that are already TOML.
  void append_raw(std::string_view text) { out_ += text; }

  /// Records why the text cannot be written; the first reason is kept.
  void fail(std::string_view reason) {
    if (error_.empty()) error_ = reason;
  }

  TomlWriteResult finish() &&;

 private:
  std::string out_;
  std::string error_;
};

/// Writes a whole document in the pretty layout: every table in document form with
/// its keys sorted, and arrays of two or more elements one element per line.
TomlWriteResult write_pretty_toml(const toml::table& document);

}  // namespace drux
