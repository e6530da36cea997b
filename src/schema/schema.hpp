#pragma once
/// Command schemas: how the arguments of one CMake command are structured and laid
/// out. Schemas are plain values: built once (by the compiled-in tables, the
/// configuration reader or the analyzer), copied deeply, and only read afterwards.
/// Nothing in a schema is validated or normalised; keywords compare byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace drux {

struct PositionalSpec {
  std::uint64_t min = 0;
  std::uint64_t max = 0;
  friend bool operator==(const PositionalSpec&, const PositionalSpec&) = default;
};

/// How a keyword's value list is laid out.
struct ListType {
  enum class Kind : std::uint8_t { packed, path, command_argv, n_per_line, condition };
  Kind kind = Kind::packed;
  std::uint8_t n = 0;  // only meaningful for n_per_line

  static ListType packed() { return {Kind::packed, 0}; }
  static ListType path() { return {Kind::path, 0}; }
  static ListType command_argv() { return {Kind::command_argv, 0}; }
  static ListType n_per_line(std::uint8_t n) { return {Kind::n_per_line, n}; }
  static ListType condition() { return {Kind::condition, 0}; }
  friend bool operator==(const ListType&, const ListType&) = default;
};

struct CompoundListKeyword {
  std::string name;
  std::vector<std::vector<std::string>> headers;
  ListType list_type;
  friend bool operator==(const CompoundListKeyword&, const CompoundListKeyword&) = default;
};

struct FunctionSchema;

/// A small map keyed by text that keeps insertion order. Lookups walk the entries
/// (the maps of a schema hold a handful of entries), and the order of iteration is
/// stable, so anything written from it is reproducible.
template <typename V>
class OrderedMap {
 public:
  using mapped_type = V;

  // A plain struct rather than std::pair: the map is a member of the type that it
  // holds, and std::pair's traits would ask about that type before it is complete.
  struct Entry {
    std::string first;
    V second;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  const V* find(std::string_view key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  V* find(std::string_view key) {
    for (auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  /// Inserts or replaces the value under `key`.
  V& insert_or_assign(std::string key, V value) {
    if (V* existing = find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    entries_.push_back(Entry{std::move(key), std::move(value)});
    return entries_.back().second;
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  // Not defaulted: a defaulted comparison would need `V` complete here, and
  // `FunctionSchema` holds maps of itself.
  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<Entry> entries_;
};

struct FunctionSchema {
  std::optional<PositionalSpec> positional;
  bool no_break_first_argument = false;
  std::vector<std::string> simple_keywords;
  std::vector<std::string> options;
  std::vector<std::string> one_value_keywords;
  std::vector<std::string> multi_value_keywords;
  OrderedMap<ListType> list_keyword_types;
  ListType default_list_type;
  std::vector<CompoundListKeyword> compound_list_keywords;
  OrderedMap<FunctionSchema> modes;
  std::vector<std::string> path_keywords;
  OrderedMap<FunctionSchema> subparsers;

  /// True when `word` is an option, a one-value or multi-value keyword, the name of a
  /// compound keyword, or a key of `modes` or `subparsers` (exact comparison).
  bool is_any_keyword(std::string_view word) const;
  /// The list type of `keyword`: its `list_keyword_types` entry, else `path` when it
  /// is a path keyword, else `packed`. `default_list_type` is never consulted.
  ListType list_type(std::string_view keyword) const;

  friend bool operator==(const FunctionSchema&, const FunctionSchema&) = default;
};

/// Transparent hashing, so a lookup by `std::string_view` does not allocate.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using SchemaMap = std::unordered_map<std::string, FunctionSchema, TextHash, std::equal_to<>>;

/// Maps command names to schemas. Keys are stored as given; `get` lower-cases the
/// query, so an entry whose key is not lower-case is never found.
struct SchemaRegistry {
  SchemaMap schemas;

  const FunctionSchema* get(std::string_view name) const;
  /// `base` with every entry of `overlay` laid over it, replacing whole entries.
  static SchemaRegistry merge(SchemaRegistry base, SchemaRegistry overlay);
  friend bool operator==(const SchemaRegistry&, const SchemaRegistry&) = default;
};

/// Full Unicode lower-casing of UTF-8 text (context-dependent mappings included).
std::string unicode_lower(std::string_view text);
/// The room of the caller's buffer for `lower_into`.
inline constexpr std::size_t kLowerBufferSize = 64;
/// `text` lower-cased as `unicode_lower` does it, without allocating for short names:
/// ASCII text of at most kLowerBufferSize bytes is folded into `buffer`, any other
/// text goes through `unicode_lower` into `fallback`. The result views one of the two.
std::string_view lower_into(std::string_view text, char (&buffer)[kLowerBufferSize], std::string& fallback);
/// Full Unicode upper-casing of UTF-8 text.
std::string unicode_upper(std::string_view text);
/// ASCII letters folded to lower case, other bytes unchanged.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace drux
