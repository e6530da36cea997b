// The schema analyzer: its throughput over the CMake modules installed on this
// machine, and the time that files of hostile definitions take, which the work
// bounds of the variable walks keep within reach.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analyzer/analyzer.hpp"
#include "corpus.hpp"
#include "parser/parser.hpp"

namespace {

using drux::bench::module_texts;
using drux::bench::total_bytes;

void BM_AnalyzeModules(benchmark::State& state) {
  const auto& texts = module_texts();
  if (texts.empty()) state.SkipWithError("no files under /usr/share/cmake-*/Modules");
  std::vector<drux::SyntaxTree> trees;
  for (const auto& text : texts) trees.push_back(drux::parse_text(text));
  for (auto _ : state) {
    std::size_t results = 0;
    for (const auto& tree : trees) results += drux::Analyzer::analyze_file(tree.root()).size();
    benchmark::DoNotOptimize(results);
  }
  state.SetBytesProcessed(state.iterations() * total_bytes(texts));
}
BENCHMARK(BM_AnalyzeModules)->Unit(benchmark::kMillisecond);

/// A definition that doubles a list 17 times, and one that runs ten million loop
/// passes: both far past what a definition may spend.
std::string hostile_pair() {
  std::string text = "function(doubling)\n  set(L A)\n  foreach(i IN ITEMS";
  for (int i = 1; i <= 17; ++i) text += " " + std::to_string(i);
  text +=
      ")\n    set(L ${L} ${L})\n  endforeach()\n  cmake_parse_arguments(X \"${L}\" \"\" \"\" ${ARGN})\nendfunction()\n";
  text += "function(looping)\n";
  for (int level = 0; level < 7; ++level)
    text += "foreach(v" + std::to_string(level) + " IN ITEMS 0 1 2 3 4 5 6 7 8 9)\n";
  text += "set(OPTS QUIET)\n";
  for (int level = 0; level < 7; ++level) text += "endforeach()\n";
  text += "cmake_parse_arguments(X \"${OPTS}\" \"\" \"\" ${ARGN})\nendfunction()\n";
  return text;
}

void run_on(benchmark::State& state, const std::string& text) {
  drux::SyntaxTree tree = drux::parse_text(text);
  for (auto _ : state) benchmark::DoNotOptimize(drux::Analyzer::analyze_file(tree.root()).size());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}

/// A file of `state.range(0)` hostile pairs.
void BM_AnalyzeHostileDefinitions(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += hostile_pair();
  run_on(state, text);
}
BENCHMARK(BM_AnalyzeHostileDefinitions)->Arg(1)->Arg(16)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

/// Hostile pairs nested `state.range(0)` definitions deep, so that every enclosing
/// definition walks them again.
void BM_AnalyzeNestedHostileDefinitions(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "function(outer" + std::to_string(i) + ")\n";
  for (int i = 0; i < 64; ++i) text += hostile_pair();
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "endfunction()\n";
  run_on(state, text);
}
BENCHMARK(BM_AnalyzeNestedHostileDefinitions)->Arg(3)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

/// Plain definitions nested `state.range(0)` deep around one call, so that every
/// level has a body to walk and the loop pairings are needed at every level.
void BM_AnalyzeDeeplyNestedDefinitions(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "function(f" + std::to_string(i) + ")\n";
  text += "cmake_parse_arguments(X \"A\" \"B\" \"C\" ${ARGN})\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "endfunction()\n";
  run_on(state, text);
}
BENCHMARK(BM_AnalyzeDeeplyNestedDefinitions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
