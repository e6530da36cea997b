#include "main/git_discovery.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace drux {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

struct FilterCase {
  int line;
  std::string listing;
  Paths expected;
};

TEST(GitDiscovery, KeepsCMakeFilesOfTheListing) {
  using namespace std::string_literals;
  const FilterCase cases[] = {
      {__LINE__,
       "CMakeLists.txt\0src/CMakeLists.txt\0cmake/Utils.cmake\0cmake/Config.cmake.in\0README.md\0cmakelists.txt\0"s,
       {"CMakeLists.txt", "src/CMakeLists.txt", "cmake/Utils.cmake", "cmake/Config.cmake.in"}},
      // Compared case-sensitively, and CMakeLists.txt only as a whole last component.
      {__LINE__, "a.CMAKE\0CMakeLists.txt.in\0xCMakeLists.txt\0CMakeLists.txt/x\0a.cmake.IN\0"s, {}},
      {__LINE__, ".cmake\0dir/.cmake\0dir.cmake/file\0a.cmake\0"s, {".cmake", "dir/.cmake", "a.cmake"}},
      // Entries are split at NUL only: blanks and line feeds belong to the path.
      {__LINE__, "with space.cmake\0line\nbreak.cmake\0 CMakeLists.txt\0"s, {"with space.cmake", "line\nbreak.cmake"}},
      // Empty pieces are dropped; a last entry without its NUL still counts.
      {__LINE__, "\0\0a.cmake\0\0b.cmake"s, {"a.cmake", "b.cmake"}},
      {__LINE__, "a.cmake\0a.cmake\0"s, {"a.cmake", "a.cmake"}},
      {__LINE__, ""s, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    EXPECT_EQ(select_cmake_files(c.listing), c.expected);
  }
}

TEST(RunCaptured, CollectsBothStreamsWithoutBlocking) {
  // Far more than a pipe holds, first on standard error, then on standard output:
  // reading one stream to its end before the other would never finish.
  auto run = run_captured({"sh", "-c", "head -c 1000000 /dev/zero >&2; head -c 700000 /dev/zero; exit 3"});
  ASSERT_TRUE(run.has_value());
  const auto& output = *run;
  EXPECT_FALSE(output.success);
  EXPECT_EQ(output.err.size(), 1000000u);
  EXPECT_EQ(output.out.size(), 700000u);
}

TEST(RunCaptured, ReportsExitAndStartFailures) {
  // Standard input reads nothing, so cat ends at once.
  auto run = run_captured({"sh", "-c", "cat; echo done"});
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->success);
  EXPECT_EQ(run->out, "done\n");

  run = run_captured({"sh", "-c", "kill -9 $$"});
  ASSERT_TRUE(run.has_value());
  EXPECT_FALSE(run->success);

  run = run_captured({"drux-no-such-program"});
  ASSERT_FALSE(run.has_value());
  EXPECT_EQ(run.error(), ENOENT);
}

/// Runs each test in a fresh temporary directory as the current directory, and
/// restores the directory and PATH afterwards.
class GitDiscoveryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    if (const char* path = std::getenv("PATH")) old_path_ = path;
    std::string tmpl = (fs::temp_directory_path() / "drux-git-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
    // No repository above the temporary directory is looked at.
    setenv("GIT_CEILING_DIRECTORIES", dir_.parent_path().c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    if (old_path_) setenv("PATH", old_path_->c_str(), 1);
    unsetenv("GIT_CEILING_DIRECTORIES");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  /// Puts a `git` shell script with `body` first on PATH.
  void fake_git(const std::string& body) {
    fs::path bin = dir_ / "fake-bin";
    write(bin / "git", "#!/bin/sh\n" + body + "\n");
    fs::permissions(bin / "git", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + old_path_.value_or("")).c_str(), 1);
  }

  static std::string error_of(const Result<DiscoveredFiles, DiscoveryError>& result) {
    return result ? "(no error)" : result.error().message;
  }

  fs::path dir_;
  fs::path old_cwd_;
  std::optional<std::string> old_path_;
};

TEST_F(GitDiscoveryRun, ListsTrackedCMakeFilesOfARepository) {
  for (const char* name : {"CMakeLists.txt", "README.md", "cmake/Config.cmake.in", "cmake/Utils.cmake", "deleted.cmake",
                           "line\nbreak.cmake", "src/CMakeLists.txt", "with space.cmake"})
    write(name, "# x\n");
  write("untracked.cmake", "# x\n");
  ASSERT_EQ(std::system("git init -q . && git add CMakeLists.txt README.md cmake src deleted.cmake "
                        "'with space.cmake' line*.cmake"),
            0);
  // A tracked file missing from the working tree is still listed.
  fs::remove("deleted.cmake");
  auto result = discover_git_cmake_files();
  ASSERT_TRUE(result.has_value()) << error_of(result);
  // git lists its index in byte order of the paths.
  EXPECT_EQ(result->paths, (Paths{"CMakeLists.txt", "cmake/Config.cmake.in", "cmake/Utils.cmake", "deleted.cmake",
                                  "line\nbreak.cmake", "src/CMakeLists.txt", "with space.cmake"}));
}

TEST_F(GitDiscoveryRun, ReportsGitsOwnErrorOutsideARepository) {
  std::string message = error_of(discover_git_cmake_files());
  EXPECT_TRUE(message.starts_with("git ls-files failed: fatal: not a git repository")) << message;
  EXPECT_FALSE(message.ends_with("\n"));
}

TEST_F(GitDiscoveryRun, ReportsAMissingGit) {
  fs::create_directory(dir_ / "empty-bin");
  setenv("PATH", (dir_ / "empty-bin").c_str(), 1);
  EXPECT_EQ(error_of(discover_git_cmake_files()), "failed to run git: No such file or directory (os error 2)");
}

TEST_F(GitDiscoveryRun, RunsGitWithTheTwoArgumentsOnly) {
  fake_git("[ \"$#:$1:$2\" = '2:ls-files:-z' ] || exit 9\nprintf 'a.cmake\\0b.txt\\0'");
  auto result = discover_git_cmake_files();
  ASSERT_TRUE(result.has_value()) << error_of(result);
  EXPECT_EQ(result->paths, Paths{"a.cmake"});
}

TEST_F(GitDiscoveryRun, TrimsAndRepairsTheErrorText) {
  // Ideographic space and no-break space are Unicode white space; a stray byte
  // becomes U+FFFD. Standard output is not looked at.
  fake_git("printf '\\343\\200\\200 bad \\377 byte\\302\\240\\n\\n' >&2\nprintf 'a.cmake\\0'\nexit 128");
  EXPECT_EQ(error_of(discover_git_cmake_files()), "git ls-files failed: bad \xEF\xBF\xBD byte");
}

// Names are chosen on their bytes: a name that is not UTF-8 matters only when it
// names a CMake file, which is then passed over.
TEST_F(GitDiscoveryRun, PassesOverCMakeNamesThatAreNotUtf8) {
  fake_git("printf 'a.cmake\\0notes-\\351.txt\\0caf\\351.cmake\\0\\377/CMakeLists.txt\\0b.cmake\\0'");
  auto result = discover_git_cmake_files();
  ASSERT_TRUE(result.has_value()) << error_of(result);
  EXPECT_EQ(result->paths, (Paths{"a.cmake", "b.cmake"}));
  EXPECT_EQ(result->not_utf8, (Paths{"caf\xE9.cmake", "\xFF/CMakeLists.txt"}));
}

// A submodule is one entry, a directory in the working tree; a tracked file that
// is missing from it stays an input.
TEST_F(GitDiscoveryRun, LeavesOutEntriesThatAreDirectories) {
  fs::create_directories(dir_ / "third_party/CPM.cmake");
  fs::create_directories(dir_ / "real");
  write("real/CMakeLists.txt", "# x\n");
  fs::create_directory_symlink("real", dir_ / "linked.cmake");
  fake_git("printf 'third_party/CPM.cmake\\0linked.cmake\\0real/CMakeLists.txt\\0gone.cmake\\0'");
  auto result = discover_git_cmake_files();
  ASSERT_TRUE(result.has_value()) << error_of(result);
  EXPECT_EQ(result->paths, (Paths{"real/CMakeLists.txt", "gone.cmake"}));
  EXPECT_TRUE(result->not_utf8.empty());
}

TEST_F(GitDiscoveryRun, TreatsAGitKilledByASignalAsFailed) {
  fake_git("echo 'stopped' >&2\nkill -9 $$");
  EXPECT_EQ(error_of(discover_git_cmake_files()), "git ls-files failed: stopped");
}

}  // namespace
}  // namespace drux
