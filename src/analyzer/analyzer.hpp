#pragma once
/// The schema analyzer: infers the schemas of a file's function and macro
/// definitions from the cmake_parse_arguments calls in their bodies. It reads the
/// tree only, never fails and prints nothing.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/variables.hpp"
#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

/// One inferred schema.
struct AnalysisResult {
  /// The defined command's name, lower-cased by the full Unicode mapping.
  std::string name;
  /// Only `options`, `one_value_keywords` and `multi_value_keywords` are filled.
  FunctionSchema schema;
  /// False when a keyword list refers to a variable that the body does not set. Also
  /// false when the walk of the body ran out of work (see `WorkBudget`), which
  /// leaves the definitions after it untouched.
  bool complete = true;
  friend bool operator==(const AnalysisResult&, const AnalysisResult&) = default;
};

/// A schema read from one cmake_parse_arguments call, with its completeness.
struct InferredSchema {
  FunctionSchema schema;
  bool complete = true;
};

class Analyzer {
 public:
  /// The results for the definitions among the COMMAND children of `root`, in
  /// document order of their headers, each enclosing definition before the ones
  /// nested in it.
  static std::vector<AnalysisResult> analyze_file(SyntaxNode root);
};

/// The results for the definitions in a flat list of COMMAND nodes, nested ones
/// included. A definition's body is the run of commands up to its matching end.
std::vector<AnalysisResult> analyze_commands(std::span<const SyntaxNode> commands);

/// The schema of one cmake_parse_arguments call from its argument texts, in the
/// plain or the PARSE_ARGV form, or nothing when the call has too few arguments.
/// With a `budget`, the resolution of the keyword lists is charged to it.
std::optional<InferredSchema> parse_cmake_parse_arguments(std::span<const std::string_view> args,
                                                          const VariableTable& variables, WorkBudget* budget = nullptr);

/// A registry with each result's schema under its name; a later result of the same
/// name replaces an earlier one. The completeness flags are dropped.
SchemaRegistry results_to_registry(std::vector<AnalysisResult> results);

}  // namespace drux
