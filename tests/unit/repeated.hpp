#pragma once
// Shared by the tests that build long or deeply nested TOML texts, tables and
// schemas.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <toml++/toml.h>

#include "schema/schema.hpp"

namespace drux::testing {

/// `part` written `count` times in a row.
inline std::string repeated(std::string_view part, std::size_t count) {
  std::string text;
  text.reserve(part.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += part;
  return text;
}

/// An empty table wrapped `depth` times, each time in one table per key of `path`
/// (the first key outermost).
inline toml::table nested_tables(std::size_t depth, std::initializer_list<std::string_view> path = {"a"}) {
  toml::table table;
  for (std::size_t i = 0; i < depth; ++i) {
    for (auto key = path.end(); key != path.begin();) {
      --key;
      toml::table outer;
      outer.insert(*key, std::move(table));
      table = std::move(outer);
    }
  }
  return table;
}

/// A schema whose modes nest `levels` schemas deep, each through the mode M.
inline FunctionSchema nested_modes(std::size_t levels) {
  FunctionSchema schema;
  for (std::size_t i = 0; i < levels; ++i) {
    FunctionSchema outer;
    outer.modes.insert_or_assign("M", std::move(schema));
    schema = std::move(outer);
  }
  return schema;
}

}  // namespace drux::testing
