#include "io/file_io.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace drux {
namespace {

namespace fs = std::filesystem;

using drux::testing::TempDir;

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Rewrites the file at `path` as it stands now (creates it where none stands), as
/// a format run does right after reading it.
std::optional<IoError> rewrite(const std::string& path, std::string_view text) {
  FileSnapshot read_as;
  auto read = read_file_snapshot(path);
  if (read) read_as = std::move(*read);
  auto written = rewrite_file(path, read_as.identity, read_as.text, text).written;
  if (!written) return written.error();
  return std::nullopt;
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(FileIo, DescribesSystemErrors) {
  EXPECT_EQ(describe(IoError{ENOENT}), "No such file or directory (os error 2)");
  EXPECT_EQ(describe(IoError{EFBIG}), "File too large (os error 27)");
  EXPECT_EQ(describe(IoError{0, IoError::Kind::invalid_utf8}), "stream did not contain valid UTF-8");
  EXPECT_EQ(describe(IoError{0, IoError::Kind::not_regular_file}), "not a regular file");
  EXPECT_EQ(describe(IoError{EACCES, IoError::Kind::directory, "sub"}),
            "cannot create a file in sub: Permission denied (os error 13)");
  EXPECT_EQ(describe(IoError{EROFS, IoError::Kind::directory, "."}),
            "cannot create a file in the current directory: Read-only file system (os error 30)");
  EXPECT_EQ(describe(IoError{0, IoError::Kind::locked}), "locked by another process");
  EXPECT_EQ(describe(IoError{0, IoError::Kind::unsafe_link, {}, "tmp/a.cmake"}),
            "symbolic link tmp/a.cmake not followed: it is in a sticky world-writable directory, and neither the user "
            "running drux nor the directory's owner owns it");
}

// The text is checked as it is read, piece by piece: a character split between two
// pieces is whole, a bad byte anywhere is not.
TEST(FileIo, ChecksUtf8AcrossThePiecesOfARead) {
  TempDir dir;
  using Read = Result<std::string, IoError>;
  for (std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    // Every offset of the character against the 64 KiB pieces of a read.
    for (std::size_t shift = 0; shift < 4; ++shift) {
      SCOPED_TRACE(::testing::Message() << character.size() << "-byte character, shifted by " << shift);
      std::string text(shift, 'x');
      while (text.size() < 200000) text += character;
      put(dir.file("good"), text);
      EXPECT_EQ(read_text_file(dir.file("good")), Read(text));
      put(dir.file("bad"), text + "\xFF");
      EXPECT_EQ(read_text_file(dir.file("bad")), Read(Unexpected(IoError{0, IoError::Kind::invalid_utf8})));
      // Cut off at the end.
      put(dir.file("cut"), text + character.substr(0, character.size() - 1));
      EXPECT_EQ(read_text_file(dir.file("cut")), Read(Unexpected(IoError{0, IoError::Kind::invalid_utf8})));
    }
  }
}

TEST(FileIo, RefusesFilesAboveTheSizeLimit) {
  TempDir dir;
  put(dir.file("ten"), "0123456789");
  using Read = Result<std::string, IoError>;
  EXPECT_EQ(read_text_file(dir.file("ten"), 10), Read(std::string("0123456789")));
  EXPECT_EQ(read_text_file(dir.file("ten"), 9), Read(Unexpected(IoError{EFBIG})));
  // A stream without a known size is cut off while it is read.
  EXPECT_EQ(read_text_file("/dev/zero", 100000), Read(Unexpected(IoError{EFBIG})));
  // The real limit is one byte below 4 GiB: the tree keeps 32-bit offsets.
  EXPECT_EQ(kMaxTextFileSize, 4294967295u);
}

TEST(FileIo, EntryExistsForAnyNameMade) {
  TempDir dir;
  put(dir.file("file"), "x");
  ASSERT_EQ(::chmod(dir.file("file").c_str(), 0), 0);
  fs::create_directory(dir.file("dir"));
  fs::create_symlink(dir.file("file"), dir.file("link"));
  fs::create_symlink(dir.file("missing"), dir.file("dangling"));
  fs::create_symlink(dir.file("loop"), dir.file("loop"));
  // An unreadable file still exists, and so does a link that leads nowhere.
  EXPECT_TRUE(entry_exists(dir.file("file")));
  EXPECT_TRUE(entry_exists(dir.file("dir")));
  EXPECT_TRUE(entry_exists(dir.file("link")));
  EXPECT_TRUE(entry_exists(dir.file("dangling")));
  EXPECT_TRUE(entry_exists(dir.file("loop")));
  EXPECT_FALSE(entry_exists(dir.file("missing")));
  EXPECT_FALSE(entry_exists(dir.file("file") + "/below"));
}

TEST(AtomicWrite, CreatesAndReplacesFiles) {
  TempDir dir;
  mode_t mask = ::umask(022);
  EXPECT_EQ(rewrite(dir.file("new"), "fresh\n"), std::nullopt);
  EXPECT_EQ(get(dir.file("new")), "fresh\n");
  EXPECT_EQ(mode_of(dir.file("new")), 0644u);
  ::umask(mask);

  put(dir.file("old"), "a much longer old text\n");
  ASSERT_EQ(::chmod(dir.file("old").c_str(), 0751), 0);
  EXPECT_EQ(rewrite(dir.file("old"), "short\n"), std::nullopt);
  EXPECT_EQ(get(dir.file("old")), "short\n");
  EXPECT_EQ(mode_of(dir.file("old")), 0751u);
  EXPECT_EQ(rewrite(dir.file("old"), ""), std::nullopt);
  EXPECT_EQ(get(dir.file("old")), "");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"new", "old"}));
}

TEST(AtomicWrite, ReplacesTheFileThatLinksLeadTo) {
  TempDir dir;
  fs::create_directory(dir.file("sub"));
  put(dir.file("sub/target"), "old\n");
  ASSERT_EQ(::chmod(dir.file("sub/target").c_str(), 0600), 0);
  fs::create_symlink("sub/target", dir.file("relative"));
  fs::create_symlink(dir.file("relative"), dir.file("absolute"));
  fs::create_symlink("../relative", dir.file("sub/up"));
  for (const char* name : {"relative", "absolute", "sub/up"}) {
    SCOPED_TRACE(name);
    std::string text = std::string("through ") + name + "\n";
    EXPECT_EQ(rewrite(dir.file(name), text), std::nullopt);
    EXPECT_EQ(get(dir.file("sub/target")), text);
    EXPECT_EQ(mode_of(dir.file("sub/target")), 0600u);
    EXPECT_TRUE(fs::is_symlink(dir.file(name)));
  }
  EXPECT_EQ(fs::read_symlink(dir.file("relative")), "sub/target");
  // A link to nothing gets its file created where it points.
  fs::create_symlink("made", dir.file("dangling"));
  EXPECT_EQ(rewrite(dir.file("dangling"), "made\n"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
  EXPECT_EQ(get(dir.file("made")), "made\n");
  // A loop of links is an error, not a hang.
  fs::create_symlink("loop_b", dir.file("loop_a"));
  fs::create_symlink("loop_a", dir.file("loop_b"));
  EXPECT_EQ(rewrite(dir.file("loop_a"), "x"), IoError{ELOOP});
}

TEST(AtomicWrite, FailuresLeaveTheOldFileWholeAndNoTemporaryFile) {
  TempDir dir;
  EXPECT_EQ(rewrite(dir.file("missing/file"), "x"), (IoError{ENOENT, IoError::Kind::directory, dir.file("missing")}));
  fs::create_directory(dir.file("directory"));
  EXPECT_EQ(rewrite(dir.file("directory"), "x"), IoError{EISDIR});

  // A write that the file size limit stops halfway: the old text must survive.
  put(dir.file("kept"), "old text\n");
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit limit{}, saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  limit = saved;
  limit.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  auto error = rewrite(dir.file("kept"), std::string(100, 'n'));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(error, IoError{EFBIG});
  EXPECT_EQ(get(dir.file("kept")), "old text\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"directory", "kept"}));
}

TEST(AtomicWrite, KeepsHardLinksTogether) {
  TempDir dir;
  put(dir.file("a.cmake"), "old\n");
  ASSERT_EQ(::link(dir.file("a.cmake").c_str(), dir.file("b.cmake").c_str()), 0);
  // Longer, then shorter than the text before: the file grows and shrinks in place.
  for (std::string text : {"a longer new text\n", "new\n"}) {
    EXPECT_EQ(rewrite(dir.file("a.cmake"), text), std::nullopt);
    EXPECT_EQ(get(dir.file("b.cmake")), text);
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.cmake", "b.cmake"}));
}

TEST(Rewrite, LeavesAFileAloneThatChangedAfterItWasRead) {
  struct Case {
    const char* name;
    bool linked;
    void (*change)(const TempDir& dir);
  };
  const Case cases[] = {
      {"edited, same size", false, [](const TempDir& dir) { put(dir.file("f"), "edit\n"); }},
      {"edited, hard-linked", true, [](const TempDir& dir) { put(dir.file("f"), "edit\n"); }},
      {"replaced", false,
       [](const TempDir& dir) {
         put(dir.file("other"), "edit\n");
         fs::rename(dir.file("other"), dir.file("f"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    put(dir.file("f"), "old\n");
    if (c.linked) {
      ASSERT_EQ(::link(dir.file("f").c_str(), dir.file("link").c_str()), 0);
    }
    // An old time, so that an edit right after the read shows in the times too.
    fs::last_write_time(dir.file("f"), fs::file_time_type::clock::now() - std::chrono::hours(24));
    auto read = read_file_snapshot(dir.file("f"));
    ASSERT_TRUE(read.has_value());
    c.change(dir);
    auto written = rewrite_file(dir.file("f"), read->identity, read->text, "formatted\n").written;
    EXPECT_EQ(written ? IoError::Kind::system : written.error().kind, IoError::Kind::changed);
    EXPECT_EQ(get(dir.file("f")), "edit\n");
  }
  // A file that appears where none stood when drux looked is not overwritten either.
  TempDir dir;
  put(dir.file("new"), "someone else's\n");
  EXPECT_EQ(rewrite_file(dir.file("new"), FileIdentity{}, "", "x").written.error().kind, IoError::Kind::changed);
  EXPECT_EQ(get(dir.file("new")), "someone else's\n");
}

TEST(Rewrite, ReportsWhatTheFileIsAfterTheWrite) {
  TempDir dir;
  put(dir.file("f"), "old\n");
  auto read = read_file_snapshot(dir.file("f")).value();
  auto written = rewrite_file(dir.file("f"), read.identity, read.text, "new text\n").written;
  ASSERT_TRUE(written.has_value());
  // A second rewrite from the reported identity goes through: nothing else changed it.
  EXPECT_EQ(*written, read_file_snapshot(dir.file("f")).value().identity);
  EXPECT_TRUE(rewrite_file(dir.file("f"), *written, "new text\n", "x").written.has_value());
  EXPECT_EQ(get(dir.file("f")), "x");
}

TEST(ConfigRead, ReadsOnlyRegularFilesOfBoundedSize) {
  TempDir dir;
  put(dir.file("config"), "line_width = 80\n");
  fs::create_symlink("config", dir.file("link"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.file("directory"));
  { std::ofstream(dir.file("huge")); }
  fs::resize_file(dir.file("huge"), kMaxConfigFileSize + 1);
  fs::create_symlink("/dev/zero", dir.file("zero"));

  auto text_of = [](const Result<FileSnapshot, IoError>& read) { return read ? read->text : ""; };
  auto error_of = [](const Result<FileSnapshot, IoError>& read) { return read ? IoError{} : read.error(); };
  EXPECT_EQ(text_of(read_config_file(dir.file("link"))), "line_width = 80\n");
  // A FIFO without a writer fails at once instead of waiting for one.
  auto not_regular = [](std::uint32_t file_type) {
    IoError error{0, IoError::Kind::not_regular_file};
    error.file_type = file_type;
    return error;
  };
  EXPECT_EQ(error_of(read_config_file(dir.file("fifo"))), not_regular(S_IFIFO));
  EXPECT_EQ(error_of(read_config_file(dir.file("zero"))), not_regular(S_IFCHR));
  EXPECT_EQ(error_of(read_config_file(dir.file("directory"))), IoError{EISDIR});
  EXPECT_EQ(error_of(read_config_file(dir.file("huge"))), IoError{EFBIG});
}

TEST(AtomicWrite, RefusesFilesThatAreNotRegular) {
  // A device cannot be replaced by a regular file, and writing into a FIFO may
  // wait forever for a reader.
  EXPECT_EQ(rewrite("/dev/null", "discarded\n"), (IoError{0, IoError::Kind::not_regular_file}));
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(RewriteBatch, GivesEachFileItsResultInTheOrderAdded) {
  TempDir dir;
  put(dir.file("a"), "old a\n");
  put(dir.file("linked"), "old linked\n");
  ASSERT_EQ(::link(dir.file("linked").c_str(), dir.file("twin").c_str()), 0);
  put(dir.file("edited"), "old edited\n");
  fs::last_write_time(dir.file("edited"), fs::file_time_type::clock::now() - std::chrono::hours(24));
  auto identity = [](const std::string& path) { return read_file_snapshot(path).value().identity; };

  RewriteBatch batch;
  batch.add(dir.file("a"), identity(dir.file("a")), "old a\n", "new a\n");
  batch.add(dir.file("missing/x"), FileIdentity{}, "", "x\n");
  // A hard-linked file is written at once, where it stands.
  batch.add(dir.file("linked"), identity(dir.file("linked")), "old linked\n", "new linked\n");
  EXPECT_EQ(get(dir.file("twin")), "new linked\n");
  batch.add(dir.file("edited"), identity(dir.file("edited")), "old edited\n", "new edited\n");
  // Until the commit, a file replaced by a new one is as it was.
  EXPECT_EQ(get(dir.file("a")), "old a\n");
  put(dir.file("edited"), "an edit\n");
  std::vector<Result<FileIdentity, IoError>> results;
  for (RewriteOutcome& outcome : batch.commit()) {
    EXPECT_EQ(outcome.left_behind, std::vector<LeftBehind>{});
    results.push_back(std::move(outcome.written));
  }

  ASSERT_EQ(results.size(), 4u);
  EXPECT_TRUE(results[0].has_value());
  EXPECT_EQ(results[1].error(), (IoError{ENOENT, IoError::Kind::directory, dir.file("missing")}));
  EXPECT_TRUE(results[2].has_value());
  EXPECT_EQ(results[3].error().kind, IoError::Kind::changed);
  EXPECT_EQ(get(dir.file("a")), "new a\n");
  EXPECT_EQ(*results[0], identity(dir.file("a")));
  EXPECT_EQ(get(dir.file("edited")), "an edit\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a", "edited", "linked", "twin"}));
  // The batch takes more files after a commit.
  batch.add(dir.file("a"), *results[0], "new a\n", "newer a\n");
  EXPECT_TRUE(batch.commit().front().written.has_value());
  EXPECT_EQ(get(dir.file("a")), "newer a\n");
}

TEST(RewriteBatch, LeavesFilesAsTheyWereWhenNotCommitted) {
  TempDir dir;
  put(dir.file("a"), "old\n");
  {
    RewriteBatch batch;
    batch.add(dir.file("a"), read_file_snapshot(dir.file("a")).value().identity, "old\n", "new\n");
    EXPECT_EQ(dir.names().size(), 2u) << "no temporary file holds the new text";
  }
  EXPECT_EQ(get(dir.file("a")), "old\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace drux
