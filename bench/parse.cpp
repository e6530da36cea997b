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

// Unquoted arguments with non-ASCII characters, which the lexer tests one by one for
// Unicode white space; the module corpus is plain ASCII and never takes that path.
void BM_LexNonAsciiArguments(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "set(R\xC3\xA9SUM\xC3\xA9_" + std::to_string(i) +
            " caf\xC3\xA9 na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ${dir}/\xC3\x9C"
            "ber\xE2\x80\x94sicht)\n";
  for (auto _ : state) {
    std::size_t tokens = 0;
    drux::Lexer lexer(text);
    while (lexer.next()) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LexNonAsciiArguments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
