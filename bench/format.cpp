// Parse-and-format throughput over the CMake modules installed on this machine, with
// an empty registry and with a registry of a few schemas.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corpus.hpp"
#include "formatter/formatter.hpp"
#include "parser/parser.hpp"

namespace {

using drux::bench::module_texts;
using drux::bench::total_bytes;

drux::SchemaRegistry few_schemas() {
  using drux::FunctionSchema;
  using drux::ListType;
  drux::SchemaRegistry registry;

  FunctionSchema set;
  set.positional = drux::PositionalSpec{1, 1};
  set.options = {"PARENT_SCOPE"};
  FunctionSchema cache;
  cache.positional = drux::PositionalSpec{2, 2};
  cache.options = {"FORCE"};
  set.subparsers.insert_or_assign("CACHE", cache);
  registry.schemas.emplace("set", set);

  FunctionSchema condition;
  condition.default_list_type = ListType::condition();
  registry.schemas.emplace("if", condition);
  registry.schemas.emplace("elseif", condition);
  registry.schemas.emplace("while", condition);

  FunctionSchema message;
  message.no_break_first_argument = true;
  for (const char* mode : {"STATUS", "WARNING", "AUTHOR_WARNING", "SEND_ERROR", "FATAL_ERROR", "DEPRECATION"})
    message.modes.insert_or_assign(mode, FunctionSchema{});
  registry.schemas.emplace("message", message);

  FunctionSchema custom;
  custom.options = {"VERBATIM", "APPEND", "USES_TERMINAL"};
  custom.one_value_keywords = {"WORKING_DIRECTORY", "COMMENT", "MAIN_DEPENDENCY"};
  custom.multi_value_keywords = {"OUTPUT", "COMMAND", "DEPENDS", "BYPRODUCTS"};
  custom.list_keyword_types.insert_or_assign("COMMAND", ListType::command_argv());
  registry.schemas.emplace("add_custom_command", custom);

  FunctionSchema list;
  for (const char* mode : {"APPEND", "REMOVE_ITEM", "REMOVE_DUPLICATES", "FIND", "GET", "LENGTH"}) {
    FunctionSchema sub;
    sub.positional = drux::PositionalSpec{1, 1};
    list.modes.insert_or_assign(mode, sub);
  }
  registry.schemas.emplace("list", list);

  FunctionSchema properties;
  properties.positional = drux::PositionalSpec{1, 0};
  properties.multi_value_keywords = {"PROPERTIES"};
  properties.list_keyword_types.insert_or_assign("PROPERTIES", ListType::n_per_line(2));
  registry.schemas.emplace("set_target_properties", properties);
  return registry;
}

void run(benchmark::State& state, const drux::SchemaRegistry& registry) {
  const auto& texts = module_texts();
  if (texts.empty()) state.SkipWithError("no files under /usr/share/cmake-*/Modules");
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& text : texts) {
      drux::SyntaxTree tree = drux::parse_text(text);
      drux::Formatter formatter;
      formatter.registry = &registry;
      std::string output = std::move(formatter).format(tree.root());
      bytes += output.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * total_bytes(texts));
}

void BM_ParseFormatEmptyRegistry(benchmark::State& state) {
  const drux::SchemaRegistry registry;
  run(state, registry);
}
BENCHMARK(BM_ParseFormatEmptyRegistry)->Unit(benchmark::kMillisecond);

void BM_ParseFormatFewSchemas(benchmark::State& state) {
  const drux::SchemaRegistry registry = few_schemas();
  run(state, registry);
}
BENCHMARK(BM_ParseFormatFewSchemas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
