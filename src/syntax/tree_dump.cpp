// The indented tree dump of `drux parse`.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>

#include "syntax/tree.hpp"
#include "syntax/utf8.hpp"

namespace drux {
namespace {

// Tokens of up to 24 bytes are shown whole. Longer ones are cut at byte 21, or at most 3 bytes
// later to end on a character boundary, and " ..." is added inside the quotes.
constexpr std::size_t kMaxShownBytes = 24;
constexpr std::size_t kCutBytes = 21;

// Selects characters that would be invisible or would disturb the line: control, format,
// surrogate, private-use, unassigned and line or paragraph separators; any space separator other
// than ASCII space, such as U+00A0; and combining marks that would attach to the quote before
// them.
bool shown_escaped(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    case U_SPACE_SEPARATOR: return c != ' ';
    default: return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
  }
}

// Writes lowercase digits, most significant first, without leading zeros: 0 gives "0" and 0x200B
// gives "200b".
void append_hex(std::string& out, unsigned value) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

/// Appends `text` as a double-quoted string with escapes.
void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    utf8::Utf8Step step = utf8::decode_at(text, i);
    // A byte that starts no well-formed character is shown on its own; the driver
    // never passes such text.
    std::size_t length = step.valid ? step.length : 1;
    // -1 is no code point, so it selects the branch for ill-formed bytes below.
    UChar32 c = step.valid ? static_cast<UChar32>(step.code_point) : -1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      case -1:
        // Not UTF-8 (the driver never passes such text): show the raw byte value.
        out += "\\x";
        if (static_cast<unsigned char>(text[i]) < 0x10) out += '0';
        append_hex(out, static_cast<unsigned char>(text[i]));
        break;
      default:
        if (shown_escaped(c)) {
          out += "\\u{";
          append_hex(out, static_cast<unsigned>(c));
          out += '}';
        } else {
          out.append(text.substr(i, length));
        }
        break;
    }
    // An ill-formed byte advances by one, so each following byte is examined on its own.
    i += length;
  }
  out += '"';
}

void append_line_start(std::string& out, int depth, SyntaxKind kind, TextRange range) {
  // Two spaces per level: root lines at 0, root children at 2, command tokens at 4.
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += kind_name(kind);
  out += '@';
  out += std::to_string(range.start);
  out += "..";
  out += std::to_string(range.end);
}

void append_token(std::string& out, int depth, const SyntaxToken& token) {
  append_line_start(out, depth, token.kind(), token.range());
  out += ' ';
  std::string_view text = token.text();
  if (text.size() <= kMaxShownBytes) {
    append_quoted(out, text);
  } else {
    // Cut at the first character start from byte 21 on, so no character is split.
    std::size_t cut = kCutBytes;
    while (cut < kMaxShownBytes && U8_IS_TRAIL(text[cut])) ++cut;
    std::string shortened(text.substr(0, cut));
    shortened += " ...";
    append_quoted(out, shortened);
  }
  out += '\n';
}

}  // namespace

// Only three depths occur, because the tree holds just ROOT, COMMAND nodes and tokens.
std::string dump_tree(const SyntaxTree& tree) {
  std::string out;
  SyntaxNode root = tree.root();
  append_line_start(out, 0, SyntaxKind::ROOT, root.range());
  out += '\n';
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    SyntaxElement child = root.child(i);
    if (child.is_token()) {
      append_token(out, 1, child.as_token());
      continue;
    }
    SyntaxNode command = child.as_node();
    append_line_start(out, 1, SyntaxKind::COMMAND, command.range());
    out += '\n';
    for (std::size_t j = 0; j < command.child_count(); ++j) append_token(out, 2, command.child(j).as_token());
  }
  return out;
}

}  // namespace drux
