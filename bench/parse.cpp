// Lexing and parsing throughput over the CMake modules installed on this machine.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corpus.hpp"
#include "parser/parser.hpp"
#include "syntax/lexer.hpp"

namespace {

using drux::bench::module_texts;
using drux::bench::total_bytes;

void BM_Lex(benchmark::State& state) {
  const auto& texts = module_texts();
  if (texts.empty()) state.SkipWithError("no files under /usr/share/cmake-*/Modules");
  for (auto _ : state) {
    std::size_t tokens = 0;
    for (const auto& text : texts) {
      drux::Lexer lexer(text);
      while (lexer.next()) ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * total_bytes(texts));
}
BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);

void BM_LexAndParse(benchmark::State& state) {
  const auto& texts = module_texts();
  if (texts.empty()) state.SkipWithError("no files under /usr/share/cmake-*/Modules");
  for (auto _ : state) {
    for (const auto& text : texts) {
      drux::SyntaxTree tree = drux::parse_text(text);
      benchmark::DoNotOptimize(tree.token_count());
    }
  }
  state.SetBytesProcessed(state.iterations() * total_bytes(texts));
  state.counters["files"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_LexAndParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
