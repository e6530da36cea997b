#pragma once
// Shared by the test programs whose cases are folders of files: the golden formatter
// cases and the end-to-end cases. Each folder is a test of its own, named after its
// path below the root, so that ctest lists and runs the cases one by one and a new
// folder needs no code.
//
// Update mode: with DRUX_UPDATE_EXPECTED=1 in the environment, an expected file that
// differs from what its case produced is rewritten instead of failing the case. It is
// for a change of the rules that is meant; the diff of the rewritten files is then
// reviewed by hand like any other change. The other checks of a case still fail.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace drux::testing {

/// The bytes of the file at `path`; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// True when the expected files are to be rewritten: DRUX_UPDATE_EXPECTED=1.
inline bool updating_expected() {
  const char* value = std::getenv("DRUX_UPDATE_EXPECTED");
  return value != nullptr && std::string_view(value) == "1";
}

/// The number, from 1, of the first line where `a` and `b` differ.
inline int first_differing_line(std::string_view a, std::string_view b) {
  int line = 1;
  for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
    if (a[i] == '\n') ++line;
  return line;
}

/// Checks that `actual` is `expected`, the text of the file `path` (or what stands
/// for it when it is absent); a difference is reported with the file and the first
/// line that differs, so that the place can be opened at once.
inline void expect_text_of_file(const std::filesystem::path& path, std::string_view expected, std::string_view actual,
                                std::string_view what) {
  if (actual == expected) return;
  ::testing::ScopedTrace trace(path.c_str(), first_differing_line(expected, actual), "the first line that differs");
  EXPECT_EQ(actual, expected) << what;
}

/// Checks that `actual` is the text of the expected file `path`, or `absent` when
/// there is no such file. In update mode the file is rewritten with `actual` instead
/// (and not made when `actual` is `absent`).
inline void expect_file(const std::filesystem::path& path, const std::string& actual, std::string_view what,
                        std::string_view absent = "") {
  bool exists = std::filesystem::exists(path);
  std::string expected = exists ? read_file(path) : std::string(absent);
  if (actual == expected) return;
  if (!updating_expected()) {
    expect_text_of_file(path, expected, actual, what);
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << actual;
  out.close();
  if (out) {
    std::cout << "updated " << path.string() << "\n";
  } else {
    ADD_FAILURE() << "cannot rewrite " << path.string();
  }
}

/// The test of one case folder: `run` is called with the folder.
class FolderCase : public ::testing::Test {
 public:
  FolderCase(std::function<void(const std::filesystem::path&)> run, std::filesystem::path dir)
      : run_(std::move(run)), dir_(std::move(dir)) {}
  void TestBody() override {
    SCOPED_TRACE(dir_.string());
    run_(dir_);
  }

 private:
  std::function<void(const std::filesystem::path&)> run_;
  std::filesystem::path dir_;
};

/// The name of the test of the case folder `name`. A gtest filter gives "-", ":", "*"
/// and "?" meanings of their own, so every character but letters, digits, "_" and
/// "/" becomes "_".
inline std::string case_test_name(std::string name) {
  for (char& c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/';
    if (!plain) c = '_';
  }
  return name;
}

/// Registers one test `suite`.`name` per case folder `name` in `names` (paths relative
/// to `root`), which calls `run` with the folder. Without cases it registers one
/// test that fails, since an empty root means a broken checkout. Returns true, so
/// that the call can initialize a variable before the tests run.
inline bool register_folder_cases(const char* suite, const std::filesystem::path& root,
                                  const std::vector<std::string>& names,
                                  const std::function<void(const std::filesystem::path&)>& run) {
  if (names.empty()) {
    std::string message = "no cases under " + root.string();
    ::testing::RegisterTest(suite, "NoCases", nullptr, nullptr, __FILE__, __LINE__, [message]() -> FolderCase* {
      return new FolderCase([message](const std::filesystem::path&) { ADD_FAILURE() << message; }, {});
    });
    return true;
  }
  for (const std::string& name : names) {
    std::filesystem::path dir = root / name;
    ::testing::RegisterTest(suite, case_test_name(name).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [run, dir]() -> FolderCase* { return new FolderCase(run, dir); });
  }
  return true;
}

}  // namespace drux::testing
