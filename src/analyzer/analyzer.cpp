#include "analyzer/analyzer.hpp"

#include <algorithm>
#include <cstdint>

namespace drux {
namespace {

using detail::CommandInfo;

/// The position of the options list of a cmake_parse_arguments call, or nothing
/// when the call has too few arguments for its form:
/// `PARSE_ARGV <N> <prefix> <lists...>` or `<prefix> <lists...> <args>...`.
std::optional<std::size_t> keyword_lists_position(std::span<const std::string_view> args) {
  if (args.empty()) return std::nullopt;
  std::size_t first_list = args[0] == "PARSE_ARGV" ? 3 : 1;
  if (args.size() <= first_list + 2) return std::nullopt;
  return first_list;
}

/// For each position, the index of the first cmake_parse_arguments call at or after
/// it that has enough arguments, or the list's size.
std::vector<std::size_t> next_usable_calls(std::span<const CommandInfo> commands) {
  std::vector<std::size_t> next(commands.size() + 1, commands.size());
  for (std::size_t i = commands.size(); i-- > 0;) {
    bool usable = ascii_iequals(commands[i].name, "cmake_parse_arguments") && keyword_lists_position(commands[i].args);
    next[i] = usable ? i : next[i + 1];
  }
  return next;
}

/// How the definitions of a file share the work of their variable walks. Each
/// definition owns a reserve, which no other definition can use up: a base, and
/// near the top level a share in proportion to its text as well. Beyond it, a
/// definition draws on a pool that the whole file shares, up to a cap of its own.
/// Real definitions stay well inside their reserves, so a hostile definition never
/// cuts short an ordinary one after it; hostile definitions share the pool, and the
/// work of a file stays bounded by the pool and a few units per byte of its text.
class WorkShares {
 public:
  static constexpr std::uint64_t kDefinitionCap = WorkBudget::kDefaultLimit;
  static constexpr std::uint64_t kPool = std::uint64_t{1} << 22;
  static constexpr std::uint64_t kReserveBase = 256;
  static constexpr std::uint64_t kReservePerByte = 4;
  // Each enclosing definition walks a nested body again, so reserves in proportion
  // to the text at every level would make deep nesting cost the square of its text.
  // Deeper definitions keep the base reserve, which keeps the work linear.
  static constexpr std::size_t kMaxReservedDepth = 2;

  /// The reserve of a definition whose body's command names and arguments hold
  /// `body_bytes` bytes and that is nested `depth` definitions deep (0 at the top).
  static std::uint64_t reserve(std::uint64_t body_bytes, std::size_t depth) {
    return depth > kMaxReservedDepth ? kReserveBase : kReserveBase + kReservePerByte * body_bytes;
  }

  /// The budget of a definition that owns `reserve` units.
  WorkBudget budget_for(std::uint64_t reserve) const { return WorkBudget(std::min(kDefinitionCap, reserve + pool_)); }

  /// Takes from the pool what `budget` spent beyond its `reserve`.
  void settle(const WorkBudget& budget, std::uint64_t reserve) {
    if (budget.spent() > reserve) pool_ -= std::min(pool_, budget.spent() - reserve);
  }

 private:
  std::uint64_t pool_ = kPool;
};

/// Adds the result of one definition whose body calls `call`, the body's first
/// call with enough arguments (calls in nested definitions included).
/// `endforeach_distances` are the file's loop pairings, cut to the body.
void analyze_definition(const CommandInfo& header, std::span<const CommandInfo> body,
                        std::span<const std::size_t> endforeach_distances, const CommandInfo* call,
                        std::uint64_t reserve, WorkShares& shares, std::vector<AnalysisResult>& results) {
  WorkBudget budget = shares.budget_for(reserve);
  VariableTable variables;
  detail::process_commands_for_locals(body, LoopVariableTable(), variables, &budget, endforeach_distances);
  std::optional<InferredSchema> inferred = parse_cmake_parse_arguments(call->args, variables, &budget);
  shares.settle(budget, reserve);
  if (!inferred) return;
  // A walk cut short may have missed what the keyword lists refer to.
  if (budget.exhausted()) inferred->complete = false;
  results.push_back({unicode_lower(header.args[0]), std::move(inferred->schema), inferred->complete});
}

/// For each position, the bytes of the command names and argument texts before it.
std::vector<std::uint64_t> text_before(std::span<const CommandInfo> commands) {
  std::vector<std::uint64_t> before(commands.size() + 1, 0);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::uint64_t bytes = commands[i].name.size();
    for (std::string_view arg : commands[i].args) bytes += arg.size() + 1;
    before[i + 1] = before[i] + bytes;
  }
  return before;
}

/// A list of commands still to be examined: the file, or one definition's body.
struct Level {
  std::size_t next;
  std::size_t end;
};

std::vector<AnalysisResult> analyze_command_infos(std::span<const CommandInfo> commands) {
  std::vector<AnalysisResult> results;
  // Blocks are matched once for the whole list; a body's own search would find the
  // same end command whenever it lies inside the body.
  std::vector<std::size_t> function_end = detail::match_blocks(commands, "function", "endfunction");
  std::vector<std::size_t> macro_end = detail::match_blocks(commands, "macro", "endmacro");
  // Loops too: nested bodies would otherwise pair their loops again at every level.
  std::vector<std::size_t> endforeach = detail::block_distances(commands, "foreach", "endforeach");
  // Only the argument count decides which call a body uses, so a body without a
  // usable call needs no variable walk.
  std::vector<std::size_t> next_call = next_usable_calls(commands);
  std::vector<std::uint64_t> text = text_before(commands);
  WorkShares shares;
  // A body's definitions are examined before the walk goes on after its end
  // command; an explicit stack keeps deep nesting off the call stack.
  std::vector<Level> levels{{0, commands.size()}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.end) {
      levels.pop_back();
      continue;
    }
    std::size_t j = level.next++;
    const CommandInfo& header = commands[j];
    bool is_function = ascii_iequals(header.name, "function");
    if ((!is_function && !ascii_iequals(header.name, "macro")) || header.args.empty()) continue;
    // A header that is not closed inside its list is ignored: the commands after
    // it stay at this level. Openers and closers of the other kind do not count.
    std::size_t end = is_function ? function_end[j] : macro_end[j];
    if (end == detail::kNoMatch || end >= level.end) continue;
    level.next = end + 1;
    if (next_call[j + 1] < end) {
      std::uint64_t reserve = WorkShares::reserve(text[end] - text[j + 1], levels.size() - 1);
      analyze_definition(header, commands.subspan(j + 1, end - j - 1),
                         std::span(endforeach).subspan(j + 1, end - j - 1), &commands[next_call[j + 1]], reserve,
                         shares, results);
    }
    levels.push_back({j + 1, end});
  }
  return results;
}

}  // namespace

std::vector<AnalysisResult> Analyzer::analyze_file(SyntaxNode root) {
  std::vector<SyntaxNode> commands;
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    SyntaxElement child = root.child(i);
    if (child.is_node() && child.kind() == SyntaxKind::COMMAND) commands.push_back(child.as_node());
  }
  return analyze_commands(commands);
}

std::vector<AnalysisResult> analyze_commands(std::span<const SyntaxNode> commands) {
  return analyze_command_infos(detail::read_commands(commands));
}

std::optional<InferredSchema> parse_cmake_parse_arguments(std::span<const std::string_view> args,
                                                          const VariableTable& variables, WorkBudget* budget) {
  std::optional<std::size_t> position = keyword_lists_position(args);
  if (!position) return std::nullopt;
  std::size_t first_list = *position;
  const LoopVariableTable no_loop_variables;
  Resolution options = resolve_arg(args[first_list], variables, no_loop_variables, budget);
  Resolution one_value = resolve_arg(args[first_list + 1], variables, no_loop_variables, budget);
  Resolution multi_value = resolve_arg(args[first_list + 2], variables, no_loop_variables, budget);
  InferredSchema inferred;
  inferred.schema.options = std::move(options.words);
  inferred.schema.one_value_keywords = std::move(one_value.words);
  inferred.schema.multi_value_keywords = std::move(multi_value.words);
  inferred.complete = options.resolved && one_value.resolved && multi_value.resolved;
  return inferred;
}

SchemaRegistry results_to_registry(std::vector<AnalysisResult> results) {
  SchemaRegistry registry;
  for (auto& result : results) registry.schemas.insert_or_assign(std::move(result.name), std::move(result.schema));
  return registry;
}

}  // namespace drux
