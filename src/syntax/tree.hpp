#pragma once
/// The lossless syntax tree of one CMake source text.
///
/// A tree is built once (by the parser, through `TreeBuilder`) and never changed
/// afterwards. It owns one copy of the source; tokens are kind + byte range into it,
/// so the concatenated token texts are the source byte for byte. The shape is fixed:
/// a ROOT node whose children are COMMAND nodes and trivia tokens, and COMMAND nodes
/// whose children are all tokens. `syntax` knows nothing of schemas.
///
/// Handles (`SyntaxNode`, `SyntaxToken`) are small values that point into the tree's
/// storage; they stay valid while the `SyntaxTree` that made them lives (moving the
/// tree keeps them valid).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/syntax_kind.hpp"

namespace drux {

struct TextRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t length() const { return end - start; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

namespace detail {

struct TokenData {
  SyntaxKind kind;
  std::uint32_t start;
  std::uint32_t end;
};

/// A COMMAND node: a run of consecutive tokens.
struct CommandData {
  std::uint32_t first_token;
  std::uint32_t token_count;
};

/// One child of ROOT: a token or a command.
struct RootChild {
  bool is_command;
  std::uint32_t index;  // into `tokens` or `commands`
};

struct TreeData {
  std::string text;
  std::vector<TokenData> tokens;  // every token of the file, in input order
  std::vector<CommandData> commands;
  std::vector<RootChild> root_children;
};

}  // namespace detail

class SyntaxToken {
 public:
  SyntaxToken() = default;
  SyntaxToken(const detail::TreeData* tree, std::uint32_t index) : tree_(tree), index_(index) {}

  SyntaxKind kind() const { return data().kind; }
  TextRange range() const { return {data().start, data().end}; }
  std::string_view text() const {
    return std::string_view(tree_->text).substr(data().start, data().end - data().start);
  }
  /// Position of the token in the file's token sequence.
  std::uint32_t index() const { return index_; }
  friend bool operator==(const SyntaxToken& a, const SyntaxToken& b) {
    return a.tree_ == b.tree_ && a.index_ == b.index_;
  }

 private:
  const detail::TokenData& data() const { return tree_->tokens[index_]; }
  const detail::TreeData* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

class SyntaxNode;

/// A child of a node: either a node or a token.
class SyntaxElement {
 public:
  SyntaxElement(const detail::TreeData* tree, detail::RootChild child) : tree_(tree), child_(child) {}
  bool is_node() const { return child_.is_command; }
  bool is_token() const { return !child_.is_command; }
  SyntaxKind kind() const;
  TextRange range() const;
  /// Only valid when `is_node()`.
  SyntaxNode as_node() const;
  /// Only valid when `is_token()`.
  SyntaxToken as_token() const { return SyntaxToken(tree_, child_.index); }

 private:
  const detail::TreeData* tree_;
  detail::RootChild child_;
};

/// A ROOT or COMMAND node.
class SyntaxNode {
 public:
  static constexpr std::uint32_t kRootIndex = UINT32_MAX;

  SyntaxNode(const detail::TreeData* tree, std::uint32_t command_index) : tree_(tree), index_(command_index) {}

  SyntaxKind kind() const { return index_ == kRootIndex ? SyntaxKind::ROOT : SyntaxKind::COMMAND; }
  TextRange range() const;
  std::string_view text() const;

  /// Number of direct children.
  std::size_t child_count() const;
  /// The i-th direct child.
  SyntaxElement child(std::size_t i) const;
  /// For a COMMAND node: the token range [first, first + count) in file order.
  std::uint32_t first_token_index() const { return tree_->commands[index_].first_token; }
  std::uint32_t token_count() const { return tree_->commands[index_].token_count; }
  SyntaxToken token_at(std::uint32_t file_index) const { return SyntaxToken(tree_, file_index); }

  friend bool operator==(const SyntaxNode& a, const SyntaxNode& b) {
    return a.tree_ == b.tree_ && a.index_ == b.index_;
  }

 private:
  const detail::TreeData* tree_;
  std::uint32_t index_;
};

/// Owns a finished tree.
class SyntaxTree {
 public:
  explicit SyntaxTree(std::unique_ptr<detail::TreeData> data) : data_(std::move(data)) {}

  SyntaxNode root() const { return SyntaxNode(data_.get(), SyntaxNode::kRootIndex); }
  std::string_view text() const { return data_->text; }
  std::size_t token_count() const { return data_->tokens.size(); }
  SyntaxToken token(std::uint32_t i) const { return SyntaxToken(data_.get(), i); }

 private:
  std::unique_ptr<detail::TreeData> data_;
};

/// Builds a tree in input order: tokens are appended to the innermost open node.
/// Only ROOT and COMMAND nodes exist, so at most one COMMAND is open at a time.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::string text);
  /// The text being built over; it stays at the same address until `finish`, and
  /// then belongs to the tree.
  std::string_view text() const { return data_->text; }
  /// Room for `count` tokens, to spare the vector its growth steps.
  void reserve_tokens(std::size_t count) { data_->tokens.reserve(count); }
  /// Appends a token of `kind` covering [start, end) of the text.
  void token(SyntaxKind kind, std::uint32_t start, std::uint32_t end);
  void start_command();
  void finish_command();
  SyntaxTree finish() &&;

 private:
  std::unique_ptr<detail::TreeData> data_;
  bool in_command_ = false;
};

/// The indented dump of a tree: one line per node or token in preorder, two spaces
/// per level, `KIND@start..end`, tokens followed by their quoted, escaped and
/// shortened text. Every line ends with a line feed; nothing follows the last line
/// (the empty line that `drux parse` prints after the dump is the caller's).
std::string dump_tree(const SyntaxTree& tree);

}  // namespace drux
