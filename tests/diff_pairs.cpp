// Test-only tool for comparing the check report with the reference build of the
// diff library (tests/diff_reference, run by scripts/diff-reference.sh).
//
//   drux_diff_pairs generate SEED COUNT   writes COUNT generated pairs of texts
//   drux_diff_pairs compare EXPECTED      reads pairs from stdin and the reference's
//                                         reports from the file EXPECTED, and shows
//                                         every pair whose check report differs
//
// A record is three fields (path, old text, new text); the reference answers each
// with one field (the report). A field is its length in decimal, a line feed, and
// its bytes. Pairs favour small alphabets and repeated lines, where many edit
// scripts are equally short and only the diff's own choices decide the report, and
// mix in empty texts, missing final line feeds, and CR-only and CR LF terminators.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "main/check_report.hpp"

namespace {

std::optional<std::string> read_field(std::istream& in) {
  std::string length;
  if (!std::getline(in, length)) return std::nullopt;
  std::string bytes(std::stoull(length), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

void write_field(std::ostream& out, const std::string& bytes) { out << bytes.size() << '\n' << bytes; }

/// A small deterministic generator: the standard distributions differ between
/// libraries, so only the engine's raw output is used.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  bool chance(std::size_t percent) { return below(100) < percent; }

 private:
  std::mt19937_64 engine_;
};

struct Style {
  std::vector<std::string> contents;
  std::vector<std::string> terminators;
};

Style pick_style(Random& random) {
  static const std::vector<std::vector<std::string>> alphabets = {{"a"},
                                                                  {"a", "b"},
                                                                  {"a", "b", "c"},
                                                                  {"a", "", "b"},
                                                                  {"x", "  x", ")", "y("},
                                                                  {"if(A)", "  set(B)", "endif()", ""},
                                                                  {"a", "b", "c", "d", "e", "f", "g"}};
  static const std::vector<std::vector<std::string>> terminators = {
      {"\n"}, {"\n"}, {"\n"}, {"\r\n"}, {"\r"}, {"\n", "\r\n"}, {"\n", "\r"}, {"\n", "\r", "\r\n"}};
  return {alphabets[random.below(alphabets.size())], terminators[random.below(terminators.size())]};
}

std::string make_line(Random& random, const Style& style) {
  return style.contents[random.below(style.contents.size())] +
         style.terminators[random.below(style.terminators.size())];
}

std::size_t pick_length(Random& random) {
  std::size_t kind = random.below(100);
  if (kind < 5) return 0;
  if (kind < 70) return random.below(16);
  if (kind < 95) return random.below(120);
  return random.below(1500);
}

/// Lines of the new text: mostly the old lines under a few random edits, sometimes
/// unrelated lines.
std::vector<std::string> edit(Random& random, const Style& style, const std::vector<std::string>& old_lines) {
  if (old_lines.empty() || random.chance(10)) {
    std::vector<std::string> lines(pick_length(random));
    for (auto& line : lines) line = make_line(random, style);
    return lines;
  }
  std::vector<std::string> lines = old_lines;
  std::size_t edits = 1 + random.below(1 + old_lines.size() / (random.chance(50) ? 3 : 10));
  for (std::size_t i = 0; i < edits; ++i) {
    std::size_t at = random.below(lines.size() + 1);
    std::size_t kind = random.below(3);
    if (kind == 0 || lines.empty()) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), make_line(random, style));
    } else if (at < lines.size()) {
      if (kind == 1) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        lines[at] = make_line(random, style);
      }
    }
  }
  return lines;
}

std::string join(const std::vector<std::string>& lines, bool cut_last_terminator) {
  std::string text;
  for (const auto& line : lines) text += line;
  if (cut_last_terminator) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  }
  return text;
}

int generate(std::uint64_t seed, std::size_t count) {
  Random random(seed);
  for (std::size_t i = 0; i < count; ++i) {
    Style style = pick_style(random);
    std::vector<std::string> old_lines(pick_length(random));
    for (auto& line : old_lines) line = make_line(random, style);
    std::vector<std::string> new_lines = edit(random, style, old_lines);
    write_field(std::cout, "case-" + std::to_string(i));
    write_field(std::cout, join(old_lines, random.chance(15)));
    write_field(std::cout, join(new_lines, random.chance(15)));
  }
  return std::cout.flush() ? 0 : 1;
}

/// The text with every byte outside printable ASCII written as an escape, so that
/// terminators show.
std::string visible(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int compare(const char* expected_path) {
  std::ifstream expected(expected_path, std::ios::binary);
  std::size_t pairs = 0, differing = 0;
  while (auto path = read_field(std::cin)) {
    auto old_text = read_field(std::cin);
    auto new_text = read_field(std::cin);
    auto want = read_field(expected);
    if (!old_text || !new_text || !want) {
      std::cerr << "record " << pairs << " is cut short\n";
      return 1;
    }
    ++pairs;
    std::string got = drux::check_report(*path, *old_text, *new_text);
    if (got == *want) continue;
    if (++differing <= 3) {
      std::cerr << "=== " << *path << " differs\n--- old text\n"
                << visible(*old_text) << "\n--- new text\n"
                << visible(*new_text) << "\n--- reference report\n"
                << visible(*want) << "\n--- drux report\n"
                << visible(got) << "\n";
    }
  }
  if (read_field(expected)) {
    std::cerr << "the reference wrote more reports than there are pairs\n";
    return 1;
  }
  std::cerr << pairs << " pairs, " << differing << " reports differ\n";
  return differing == 0 && pairs > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 4) return generate(std::stoull(argv[2]), std::stoull(argv[3]));
  if (mode == "compare" && argc == 3) return compare(argv[2]);
  std::cerr << "usage: drux_diff_pairs generate SEED COUNT | compare EXPECTED\n";
  return 2;
}
