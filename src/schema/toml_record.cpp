/*
 * Builds the dotted key of a place by walking its parents, and fills the shared report with the
 * first failure and with skipped and unlowered keys.
 */
#include "schema/toml_record.hpp"

#include "schema/toml_writer.hpp"

namespace drux {

std::string TomlPlace::dotted() const {
  std::vector<const TomlPlace*> path;
  // Collects the places from this one up to the top; the top itself has no parent and adds no
  // part.
  for (const TomlPlace* place = this; place->parent_ != nullptr; place = place->parent_) path.push_back(place);
  std::string text;
  for (auto part = path.rbegin(); part != path.rend(); ++part) {
    const TomlPlace& place = **part;
    // `element_` holds the index plus one, so 2 writes "[1]", placed right after its array without
    // a dot.
    if (place.element_ > 0) {
      text += '[' + std::to_string(place.element_ - 1) + ']';
      continue;
    }
    if (!text.empty()) text += '.';
    append_toml_key(text, place.key_);
  }
  return text;
}

bool TomlPlace::fail(std::string_view requirement) const {
  // A later reason is dropped because the first one noted names the innermost value; the function
  // still returns false.
  if (!report_->failure.empty()) return false;
  std::string key = dotted();
  report_->failure = (key.empty() ? std::string("the value") : key) + ' ' + std::string(requirement);
  return false;
}

// Builds the child place only to get its dotted key.
void TomlPlace::skip_unknown(std::string_view key) const { report_->unknown_keys.push_back(this->key(key).dotted()); }

void TomlPlace::note_unlowered(std::string_view key) const {
  report_->unlowered_keys.push_back(this->key(key).dotted());
}

}  // namespace drux
