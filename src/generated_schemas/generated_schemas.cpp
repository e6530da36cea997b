#include "generated_schemas/generated_schemas.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drux {
namespace {

/// One row of the generated table. A keyword list is one string of keywords
/// separated by single spaces (keywords never contain a space); "" is an empty list.
struct GeneratedRow {
  const char* name;
  bool has_positional;
  std::uint64_t min;
  std::uint64_t max;
  const char* options;
  const char* one_value_keywords;
  const char* multi_value_keywords;
};

/// Row without a positional count.
constexpr GeneratedRow row(const char* name, const char* options = "", const char* one_value = "",
                           const char* multi_value = "") {
  return {name, false, 0, 0, options, one_value, multi_value};
}

/// Row with a positional count `min..max`; `max` 0 sets no upper limit.
constexpr GeneratedRow row(const char* name, std::uint64_t min, std::uint64_t max,
                           const char* options = "", const char* one_value = "",
                           const char* multi_value = "") {
  return {name, true, min, max, options, one_value, multi_value};
}

constexpr GeneratedRow kRows[] = {
#include "generated_schemas/generated_rows.inc"
};

/// Splits a space-separated keyword list into owned strings, in their order.
std::vector<std::string> keyword_list(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    ++count;
    const std::size_t space = text.find(' ', pos);
    pos = space == std::string_view::npos ? text.size() : space + 1;
  }
  std::vector<std::string> keywords;
  keywords.reserve(count);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t space = text.find(' ', pos);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    keywords.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return keywords;
}

}  // namespace

SchemaMap generated_schemas() {
  SchemaMap schemas;
  for (const GeneratedRow& r : kRows) {
    FunctionSchema schema;
    if (r.has_positional) schema.positional = PositionalSpec{r.min, r.max};
    schema.options = keyword_list(r.options);
    schema.one_value_keywords = keyword_list(r.one_value_keywords);
    schema.multi_value_keywords = keyword_list(r.multi_value_keywords);
    schemas.insert_or_assign(std::string(r.name), std::move(schema));
  }
  return schemas;
}

}  // namespace drux
