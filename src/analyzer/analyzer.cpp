#include "analyzer/analyzer.hpp"

namespace drux {

// Placeholder until the analysis lands.
std::vector<AnalysisResult> analyze(SyntaxNode) { return {}; }

SchemaRegistry results_to_registry(std::vector<AnalysisResult> results) {
  SchemaRegistry registry;
  for (auto& r : results) registry.schemas.insert_or_assign(std::move(r.name), std::move(r.schema));
  return registry;
}

}  // namespace drux
