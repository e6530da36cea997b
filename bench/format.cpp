// Parse-and-format throughput over the CMake files of the modules installed on this
// machine, with an empty registry and with the compiled-in schema table. Each file
// is formatted as the driver formats it: pass after pass until a pass keeps its input.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "builtin_schemas/builtin_schemas.hpp"
#include "corpus.hpp"
#include "formatter/formatter.hpp"
#include "parser/parser.hpp"

namespace {

using drux::bench::module_texts;
using drux::bench::total_bytes;

void run(benchmark::State& state, const drux::SchemaRegistry& registry) {
  const auto& texts = module_texts();
  if (texts.empty()) state.SkipWithError("no CMake files under /usr/share/cmake-*/Modules");
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& text : texts) {
      drux::SyntaxTree tree = drux::parse_text(text);
      std::string output = drux::format_tree(tree.root(), registry, drux::LayoutSettings{});
      bytes += output.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * total_bytes(texts));
  state.counters["files"] = static_cast<double>(texts.size());
}

void BM_ParseFormatEmptyRegistry(benchmark::State& state) {
  const drux::SchemaRegistry registry;
  run(state, registry);
}
BENCHMARK(BM_ParseFormatEmptyRegistry)->Unit(benchmark::kMillisecond);

void BM_ParseFormatBuiltinSchemas(benchmark::State& state) {
  const drux::SchemaRegistry registry{drux::builtin_schemas()};
  run(state, registry);
}
BENCHMARK(BM_ParseFormatBuiltinSchemas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
