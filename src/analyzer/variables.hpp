#pragma once
/// Variable tracking for the schema analyzer: what a definition body's `set`,
/// `list(APPEND ...)` and `foreach(<var> IN ITEMS ...)` commands put into variables,
/// and how one argument text resolves into a list of words against that record.
/// Nothing here fails: an unknown reference only clears a resolution's flag.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

/// Words in order (duplicates kept) and whether every reference behind them was
/// resolved.
struct Resolution {
  std::vector<std::string> words;
  bool resolved = true;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

/// A bound on the work of the variable walks of one definition. Hostile input can
/// make them exponential: nested IN ITEMS loops run one pass per item, and a
/// repeated `set(L ${L} ${L})` doubles a list. Work is counted in units: one per
/// command visited, per loop pass and per loop binding that the pass sees, and per
/// argument resolved; one per word produced; one per 16 bytes of text read or
/// produced. A list of more than `max_words` words also ends the work, so a hostile
/// definition cannot put millions of keywords into a schema. Once the bound is
/// reached the walk stops, and the definition is marked incomplete. Real
/// definitions stay far below both bounds.
class WorkBudget {
 public:
  static constexpr std::uint64_t kDefaultLimit = std::uint64_t{1} << 22;
  static constexpr std::size_t kDefaultMaxWords = 100'000;

  explicit WorkBudget(std::uint64_t limit = kDefaultLimit, std::size_t max_words = kDefaultMaxWords)
      : limit_(limit), remaining_(limit), max_words_(max_words) {}

  /// The most words that one variable or one resolved argument list may hold.
  std::size_t max_words() const { return max_words_; }
  /// Ends the work at once.
  void exhaust() { exhausted_ = true; }

  /// Takes `units` of work; false, now and ever after, once they are not there.
  bool spend(std::uint64_t units) {
    if (exhausted_ || units > remaining_) {
      exhausted_ = true;
      return false;
    }
    remaining_ -= units;
    return true;
  }
  bool exhausted() const { return exhausted_; }
  /// The units taken so far.
  std::uint64_t spent() const { return limit_ - remaining_; }

 private:
  std::uint64_t limit_;
  std::uint64_t remaining_;
  std::size_t max_words_;
  bool exhausted_ = false;
};

/// Variable name (the argument text exactly as written) -> its words and flag.
using VariableTable = std::unordered_map<std::string, Resolution, TextHash, std::equal_to<>>;
/// Loop variable name -> the item bound to it in the current pass.
using LoopVariableTable = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

/// The command's name token: the first UNQUOTED_ARGUMENT of a COMMAND node, nothing
/// for any other node.
std::optional<SyntaxToken> command_name(SyntaxNode node);

/// The exact source texts of the command's arguments, comments left out; nested
/// parentheses and ERROR tokens are arguments of their own. Empty for a node that is
/// not a COMMAND. The views point into the tree's text.
std::vector<std::string_view> command_args(SyntaxNode node);

/// The loop variable and the items of a `foreach(<var> IN ITEMS <item>...)`.
struct ForeachItems {
  std::string variable;
  std::vector<std::string> items;
};

/// Recognises the IN ITEMS form from the argument texts of a `foreach` (IN and ITEMS
/// compared after Unicode upper-casing) and resolves its items; the items' flags are
/// not kept. Nothing for any other form.
std::optional<ForeachItems> try_parse_foreach_items(std::span<const std::string_view> args,
                                                    const VariableTable& variables,
                                                    const LoopVariableTable& loop_variables,
                                                    WorkBudget* budget = nullptr);

/// Resolves one argument text. A whole `${NAME}` (quoted or not) is looked up; other
/// quoted texts have their references substituted and are split as a list; any
/// other text is split as a list without substitution. With a `budget`, the
/// resolution is charged to it; when it runs out, the words stop there and the
/// resolution is unresolved.
Resolution resolve_arg(std::string_view text, const VariableTable& variables, const LoopVariableTable& loop_variables,
                       WorkBudget* budget = nullptr);

/// The loop binding of `name`, else the variable's words and flag, else an empty,
/// unresolved list.
Resolution lookup_var(std::string_view name, const VariableTable& variables, const LoopVariableTable& loop_variables);

/// Cuts `text` at every ";", trims Unicode white space from each piece and drops the
/// pieces left empty.
std::vector<std::string> split_cmake_list(std::string_view text);

namespace detail {

/// A command as the analyzer reads it: its name text (empty when it has none) and
/// its argument texts. Read once per command, so the walks compare views only.
struct CommandInfo {
  std::string_view name;
  std::vector<std::string_view> args;
};

std::vector<CommandInfo> read_commands(std::span<const SyntaxNode> commands);

/// For each command that `opener` names, the index of the command that `closer`
/// names and that brings the nesting depth counted from it back to 0 (names
/// compared with ASCII letters folded); `kNoMatch` for every other command and for
/// an opener that the list does not close. A search limited to the first `n`
/// commands finds the same closer when it lies below `n`, and none otherwise.
inline constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);
std::vector<std::size_t> match_blocks(std::span<const CommandInfo> commands, std::string_view opener,
                                      std::string_view closer);

/// For each command, how many commands after it stands the command that `match_blocks`
/// pairs with it, or `kNoMatch`. Distances stay true in any run of the commands cut
/// out of the list, so one computation serves every definition body of a file.
std::vector<std::size_t> block_distances(std::span<const CommandInfo> commands, std::string_view opener,
                                         std::string_view closer);

/// Records into `variables` what the `set`, `list(APPEND ...)` and
/// `foreach(<var> IN ITEMS ...)` commands among `commands` build. The bodies of other
/// `foreach` forms are skipped. The walk stops where `budget` runs out.
/// `endforeach_distances`, when given, is `block_distances` of foreach and endforeach
/// over `commands` (or over a list that `commands` is a run of, cut at the same
/// place); otherwise it is computed here.
void process_commands_for_locals(std::span<const CommandInfo> commands, const LoopVariableTable& loop_variables,
                                 VariableTable& variables, WorkBudget* budget = nullptr,
                                 std::span<const std::size_t> endforeach_distances = {});

}  // namespace detail
}  // namespace drux
