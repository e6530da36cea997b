// Parse-and-format throughput over the CMake files of the modules installed on this
// machine, with an empty registry and with the compiled-in schema table, and over the
// same files with CR LF line ends. Each file is formatted as the driver formats it:
// pass after pass until a pass keeps its input.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "builtin_schemas/builtin_schemas.hpp"
#include "corpus.hpp"
#include "formatter/line_ends.hpp"

namespace {

using drux::bench::module_texts;
using drux::bench::total_bytes;

/// The module texts with a carriage return before every line feed.
const std::vector<std::string>& crlf_module_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (const std::string& text : module_texts()) {
      std::string crlf;
      for (char c : text) {
        if (c == '\n') crlf.push_back('\r');
        crlf.push_back(c);
      }
      out.push_back(std::move(crlf));
    }
    return out;
  }();
  return texts;
}

void run(benchmark::State& state, const drux::SchemaRegistry& registry,
         const std::vector<std::string>& texts = module_texts()) {
  if (texts.empty()) state.SkipWithError("no CMake files under /usr/share/cmake-*/Modules");
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& text : texts) {
      std::string output = drux::format_file(drux::FileText(text), registry, drux::LayoutSettings{});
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

void BM_ParseFormatCrLfBuiltinSchemas(benchmark::State& state) {
  const drux::SchemaRegistry registry{drux::builtin_schemas()};
  run(state, registry, crlf_module_texts());
}
BENCHMARK(BM_ParseFormatCrLfBuiltinSchemas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
