#include "analyzer/variables.hpp"

#include <cstdint>
#include <iterator>
#include <utility>

#include "cst/command_node.hpp"
#include "syntax/utf8.hpp"

namespace drux {
namespace {

/// The work units of producing `words`: one per word, one per 16 bytes of text.
std::uint64_t cost_of(const std::vector<std::string>& words) {
  std::uint64_t bytes = 0;
  for (const std::string& word : words) bytes += word.size();
  return words.size() + bytes / 16;
}

/// Charges `units` to `budget`; always true without one.
bool spend(WorkBudget* budget, std::uint64_t units) { return budget == nullptr || budget->spend(units); }

/// Cuts `words` to the budget's word limit; false, with the budget ended, when
/// there were more.
bool within_word_limit(std::vector<std::string>& words, WorkBudget* budget) {
  if (budget == nullptr || words.size() <= budget->max_words()) return true;
  words.resize(budget->max_words());
  budget->exhaust();
  return false;
}

/// `lookup_var`, charged for the copy that it makes.
Resolution lookup_charged(std::string_view name, const VariableTable& variables,
                          const LoopVariableTable& loop_variables, WorkBudget* budget) {
  if (budget != nullptr) {
    std::uint64_t units = 1;
    if (auto loop = loop_variables.find(name); loop != loop_variables.end())
      units += loop->second.size() / 16;
    else if (auto var = variables.find(name); var != variables.end())
      units += cost_of(var->second.words);
    if (!budget->spend(units)) return {{}, false};
  }
  return lookup_var(name, variables, loop_variables);
}

/// The name inside a whole `${NAME}` text, when the text is exactly one reference.
std::optional<std::string_view> whole_reference(std::string_view text) {
  if (text.size() < 3 || !text.starts_with("${") || !text.ends_with("}")) return std::nullopt;
  std::string_view name = text.substr(2, text.size() - 3);
  if (name.find("${") != std::string_view::npos) return std::nullopt;
  return name;
}

/// Substitutes every `${NAME}` of a quoted argument's inner text. A reference that
/// neither table holds, and a "${" that no "}" closes, clear the flag.
Resolution substitute_and_split(std::string_view inner, const VariableTable& variables,
                                const LoopVariableTable& loop_variables, WorkBudget* budget) {
  std::string out;
  bool resolved = true;
  std::size_t pos = 0;
  while (true) {
    std::size_t open = inner.find("${", pos);
    if (open == std::string_view::npos) break;
    out.append(inner.substr(pos, open - pos));
    std::size_t close = inner.find('}', open + 2);
    if (close == std::string_view::npos) {
      // Kept as written; the scan goes on right after the two characters.
      out.append("${");
      resolved = false;
      pos = open + 2;
      continue;
    }
    std::string_view name = inner.substr(open + 2, close - open - 2);
    if (auto loop = loop_variables.find(name); loop != loop_variables.end()) {
      if (!spend(budget, 1 + loop->second.size() / 16)) return {{}, false};
      out.append(loop->second);
    } else if (auto var = variables.find(name); var != variables.end()) {
      if (!spend(budget, cost_of(var->second.words))) return {{}, false};
      for (std::size_t i = 0; i < var->second.words.size(); ++i) {
        if (i > 0) out.push_back(';');
        out.append(var->second.words[i]);
      }
      if (!var->second.resolved) resolved = false;
    } else {
      resolved = false;
    }
    pos = close + 1;
  }
  out.append(inner.substr(pos));
  return {split_cmake_list(out), resolved};
}

bool append_args(std::span<const std::string_view> args, const VariableTable& variables,
                 const LoopVariableTable& loop_variables, std::vector<std::string>& words, WorkBudget* budget) {
  bool resolved = true;
  for (std::string_view arg : args) {
    if (budget != nullptr && budget->exhausted()) return false;
    Resolution r = resolve_arg(arg, variables, loop_variables, budget);
    // The first words are taken whole, which spares a copy for the common one-argument list.
    if (words.empty())
      words = std::move(r.words);
    else
      words.insert(words.end(), std::make_move_iterator(r.words.begin()), std::make_move_iterator(r.words.end()));
    resolved = resolved && r.resolved;
    if (!within_word_limit(words, budget)) return false;
  }
  return resolved;
}

}  // namespace

std::optional<SyntaxToken> command_name(SyntaxNode node) {
  auto command = CommandNode::cast(node);
  if (!command) return std::nullopt;
  return command->name();
}

std::vector<std::string_view> command_args(SyntaxNode node) {
  std::vector<std::string_view> texts;
  auto command = CommandNode::cast(node);
  if (!command) return texts;
  for (const SyntaxToken& token : command->args())
    if (token.kind() != SyntaxKind::COMMENT) texts.push_back(token.text());
  return texts;
}

std::optional<ForeachItems> try_parse_foreach_items(std::span<const std::string_view> args,
                                                    const VariableTable& variables,
                                                    const LoopVariableTable& loop_variables, WorkBudget* budget) {
  if (args.size() < 3 || unicode_upper(args[1]) != "IN" || unicode_upper(args[2]) != "ITEMS") return std::nullopt;
  ForeachItems loop{std::string(args[0]), {}};
  append_args(args.subspan(3), variables, loop_variables, loop.items, budget);
  return loop;
}

Resolution resolve_arg(std::string_view text, const VariableTable& variables, const LoopVariableTable& loop_variables,
                       WorkBudget* budget) {
  if (!spend(budget, 1 + text.size() / 16)) return {{}, false};
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    std::string_view inner = text.substr(1, text.size() - 2);
    if (auto name = whole_reference(inner)) return lookup_charged(*name, variables, loop_variables, budget);
    return substitute_and_split(inner, variables, loop_variables, budget);
  }
  if (auto name = whole_reference(text)) return lookup_charged(*name, variables, loop_variables, budget);
  return {split_cmake_list(text), true};
}

Resolution lookup_var(std::string_view name, const VariableTable& variables, const LoopVariableTable& loop_variables) {
  if (auto loop = loop_variables.find(name); loop != loop_variables.end()) return {{loop->second}, true};
  if (auto var = variables.find(name); var != variables.end()) return var->second;
  return {{}, false};
}

std::vector<std::string> split_cmake_list(std::string_view text) {
  std::vector<std::string> elements;
  std::size_t pos = 0;
  while (true) {
    std::size_t cut = text.find(';', pos);
    std::string_view piece = utf8::trim_whitespace(text.substr(pos, cut == std::string_view::npos ? cut : cut - pos));
    if (!piece.empty()) elements.emplace_back(piece);
    if (cut == std::string_view::npos) break;
    pos = cut + 1;
  }
  return elements;
}

namespace detail {

std::vector<CommandInfo> read_commands(std::span<const SyntaxNode> commands) {
  std::vector<CommandInfo> infos;
  infos.reserve(commands.size());
  for (const SyntaxNode& node : commands) {
    auto name = command_name(node);
    infos.push_back({name ? name->text() : std::string_view(), command_args(node)});
  }
  return infos;
}

std::vector<std::size_t> match_blocks(std::span<const CommandInfo> commands, std::string_view opener,
                                      std::string_view closer) {
  std::vector<std::size_t> match(commands.size(), kNoMatch);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (ascii_iequals(commands[i].name, opener)) {
      open.push_back(i);
    } else if (ascii_iequals(commands[i].name, closer) && !open.empty()) {
      match[open.back()] = i;
      open.pop_back();
    }
  }
  return match;
}

std::vector<std::size_t> block_distances(std::span<const CommandInfo> commands, std::string_view opener,
                                         std::string_view closer) {
  std::vector<std::size_t> distances = match_blocks(commands, opener, closer);
  for (std::size_t i = 0; i < distances.size(); ++i)
    if (distances[i] != kNoMatch) distances[i] -= i;
  return distances;
}

namespace {

/// One walk over a run of commands. When the walk meets an IN ITEMS loop, it holds
/// the loop's items and runs one pass over the loop body per item, each as a walk of
/// its own, before it goes on after the `endforeach`. The walks form an explicit
/// stack, so deeply nested loops cannot exhaust the call stack.
struct Walk {
  Walk(std::size_t begin, std::size_t end) : next(begin), end(end) {}

  std::size_t next;
  std::size_t end;
  // The loop whose passes are running, if any.
  std::size_t body_begin = 0;
  std::size_t body_end = 0;
  std::string loop_variable;
  std::vector<std::string> items;
  std::size_t next_item = 0;
  // How many loop bindings this walk sees: the passes of its loop are charged for
  // copying them, as if each pass took a table of its own.
  std::size_t bindings_seen = 0;
  // Set while the loop variable holds an item of this walk's loop, with what it
  // held before, to be put back when the loop is done.
  bool binding_active = false;
  std::optional<std::string> shadowed;
};

/// Gives `variable` the binding `shadowed` held before a loop bound it.
void restore_binding(LoopVariableTable& bindings, const std::string& variable, std::optional<std::string>& shadowed) {
  if (shadowed)
    bindings.insert_or_assign(variable, std::move(*shadowed));
  else
    bindings.erase(variable);
  shadowed.reset();
}

void record_list_append(const CommandInfo& command, const LoopVariableTable& loop_variables, VariableTable& variables,
                        WorkBudget* budget) {
  std::vector<std::string> words;
  bool resolved = append_args(std::span(command.args).subspan(2), variables, loop_variables, words, budget);
  Resolution& entry = variables.try_emplace(std::string(command.args[1])).first->second;
  entry.words.insert(entry.words.end(), std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
  if (!within_word_limit(entry.words, budget)) resolved = false;
  if (!resolved) entry.resolved = false;
}

void record_set(const CommandInfo& command, const LoopVariableTable& loop_variables, VariableTable& variables,
                WorkBudget* budget) {
  Resolution value;
  value.resolved = append_args(std::span(command.args).subspan(1), variables, loop_variables, value.words, budget);
  variables.insert_or_assign(std::string(command.args[0]), std::move(value));
}

}  // namespace

void process_commands_for_locals(std::span<const CommandInfo> commands, const LoopVariableTable& loop_variables,
                                 VariableTable& variables, WorkBudget* budget,
                                 std::span<const std::size_t> endforeach_distances) {
  // Loop bodies are matched once for the whole list instead of a search per loop.
  std::vector<std::size_t> own_distances;
  if (endforeach_distances.empty() && !commands.empty()) {
    own_distances = block_distances(commands, "foreach", "endforeach");
    endforeach_distances = own_distances;
  }
  // The bindings of the innermost walk, kept in one table: a pass binds its loop
  // variable in place, and the loop's end puts back what the variable held. Copying
  // the table into every pass would allocate for each binding at every pass.
  LoopVariableTable bindings = loop_variables;
  std::vector<Walk> walks;
  walks.emplace_back(0, commands.size());
  while (!walks.empty()) {
    Walk& walk = walks.back();
    if (walk.next_item < walk.items.size()) {
      if (!spend(budget, 1 + walk.bindings_seen)) return;
      if (!walk.binding_active) {
        auto held = bindings.find(walk.loop_variable);
        if (held != bindings.end()) walk.shadowed = std::move(held->second);
        walk.binding_active = true;
      }
      // Each item is bound once, so it can be moved into the table.
      bindings.insert_or_assign(walk.loop_variable, std::move(walk.items[walk.next_item]));
      ++walk.next_item;
      walks.emplace_back(walk.body_begin, walk.body_end);  // `walk` is not used after this
      continue;
    }
    if (walk.binding_active) {
      restore_binding(bindings, walk.loop_variable, walk.shadowed);
      walk.binding_active = false;
    }
    if (walk.next >= walk.end) {
      walks.pop_back();
      continue;
    }
    if (!spend(budget, 1)) return;
    std::size_t i = walk.next++;
    const CommandInfo& command = commands[i];
    if (ascii_iequals(command.name, "foreach")) {
      std::size_t distance = endforeach_distances[i];
      std::size_t end = distance == kNoMatch ? kNoMatch : i + distance;
      if (end == kNoMatch || end >= walk.end) continue;  // the would-be body is walked at this level
      walk.next = end + 1;
      // Items are resolved only for a closed loop, the only one whose passes run.
      auto loop = try_parse_foreach_items(command.args, variables, bindings, budget);
      if (loop) {
        walk.body_begin = i + 1;
        walk.body_end = end;
        walk.loop_variable = std::move(loop->variable);
        walk.items = std::move(loop->items);
        walk.next_item = 0;
        walk.bindings_seen = bindings.size();
      }
    } else if (ascii_iequals(command.name, "list")) {
      if (command.args.size() >= 2 && ascii_iequals(command.args[0], "APPEND"))
        record_list_append(command, bindings, variables, budget);
    } else if (ascii_iequals(command.name, "set")) {
      if (!command.args.empty()) record_set(command, bindings, variables, budget);
    }
  }
}

}  // namespace detail
}  // namespace drux
