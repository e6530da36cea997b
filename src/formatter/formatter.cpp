#include "formatter/formatter.hpp"

namespace drux {

// Placeholder until the layout lands: the text is returned unchanged.
std::string Formatter::format(SyntaxNode root) && { return std::string(root.text()); }

}  // namespace drux
