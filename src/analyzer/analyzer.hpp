#pragma once
/// The schema analyzer: infers the schemas of a file's function and macro
/// definitions from their cmake_parse_arguments calls. It reads the tree only.

#include <string>
#include <vector>

#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

struct AnalysisResult {
  std::string name;  // lower-cased command name
  FunctionSchema schema;
  bool complete = true;
};

std::vector<AnalysisResult> analyze(SyntaxNode root);
SchemaRegistry results_to_registry(std::vector<AnalysisResult> results);

}  // namespace drux
