// Lexing and parsing throughput over the CMake modules installed on this machine.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parser/parser.hpp"
#include "syntax/lexer.hpp"

namespace {

namespace fs = std::filesystem;

/// Every file under /usr/share/cmake-*/Modules, read once.
const std::vector<std::string>& module_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& share : fs::directory_iterator("/usr/share", error)) {
      if (share.path().filename().string().rfind("cmake-", 0) != 0) continue;
      for (const auto& entry : fs::recursive_directory_iterator(share.path() / "Modules", error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out.push_back(text.str());
      }
    }
    return out;
  }();
  return texts;
}

std::int64_t total_bytes(const std::vector<std::string>& texts) {
  std::int64_t bytes = 0;
  for (const auto& text : texts) bytes += static_cast<std::int64_t>(text.size());
  return bytes;
}

void BM_Lex(benchmark::State& state) {
  const auto& texts = module_texts();
  if (texts.empty()) state.SkipWithError("no files under /usr/share/cmake-*/Modules");
  for (auto _ : state) {
    std::size_t tokens = 0;
    for (const auto& text : texts) {
      drux::Lexer lexer(text);
      while (lexer.next() != drux::LexResult::END) ++tokens;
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
