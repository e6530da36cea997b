// Runs the built drux binary where files can be damaged or lost: under signals, on
// a full disk, beside a second run, on files edited meanwhile, on pipes and FIFOs,
// on files with extended attributes and on files of another owner. Each case
// checks that no byte is lost, no temporary file stays, nothing hangs and no
// failure is reported as success.
//
// Cases that need root (mounting a small file system, acting as another user) are
// skipped with a message otherwise. Waiting is bounded: a run that does not end in
// time is killed and fails its case.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "drux_run.hpp"

namespace fs = std::filesystem;

namespace {

using namespace drux::testing;

// A hard-linked file has to be written where it stands. When the new text needs
// more room than the disk has left, that must show before a byte of it changes.
TEST(FullDisk, HardLinkedFileKeepsItsTextWhenTheNewOneDoesNotFit) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ScratchDir dir;
  if (::mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  dir.mounted = true;
  // Each block grows by its indentation and the spaces before "(".
  std::string block = "if(A)\nset(X 1)\nendif()\n";
  std::string old_text;
  while (old_text.size() < 1000000) old_text += block;
  write_file(dir / "a.cmake", old_text);
  ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);
  // Leaves 64 KiB free: less than the formatted text adds, more than a directory
  // entry needs.
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(dir.path.c_str(), &disk), 0);
  std::uint64_t free_bytes = std::uint64_t{disk.f_bavail} * disk.f_frsize;
  ASSERT_GT(free_bytes, 65536u);
  write_file(dir / "filler", std::string(free_bytes - 65536, 'x'));

  DruxRun run({"format", "-i", "a.cmake"}, dir.path);
  Finished result = run.wait();
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Failed to write a.cmake: No space left on device (os error 28)\n");
  EXPECT_TRUE(read_file(dir / "a.cmake") == old_text) << "a.cmake lost its text";
  EXPECT_EQ(status_of(dir / "a.cmake").st_ino, status_of(dir / "b.cmake").st_ino);
  EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
}

// A signal that ends a run over many large files, sent at the moment a file is
// being rewritten: by a temporary file (which must go) or, for a hard-linked file,
// where it stands (which must be finished first). Every file is afterwards either
// its old text or its whole formatted text, and the run ends by that signal.
TEST(Signals, EndingARunLosesNothingAndLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    int signal;
    bool hard_linked;
  };
  const Case cases[] = {
      {"SIGINT while a temporary file is written", SIGINT, false},
      {"SIGTERM while a temporary file is written", SIGTERM, false},
      {"SIGINT while a hard-linked file is written", SIGINT, true},
      {"SIGTERM while a hard-linked file is written", SIGTERM, true},
  };
  constexpr int kFiles = 60;
  constexpr int kCommands = 15000;  // about a quarter of a megabyte a file
  const std::string old_text = unformatted_sets(kCommands);
  const std::string new_text = formatted_sets(kCommands);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fs::create_directory(dir / "links");
    std::vector<std::string> args = {"format", "--in-place"};
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "f" + std::to_string(i) + ".cmake";
      write_file(dir / name, old_text);
      if (c.hard_linked) {
        ASSERT_EQ(::link((dir / name).c_str(), (dir / "links" / name).c_str()), 0);
      }
      args.push_back(name);
    }
    age(dir / "f0.cmake");
    struct stat before = status_of(dir / "f0.cmake");

    DruxRun run(args, dir.path);
    bool caught = c.hard_linked ? wait_until(run, [&] { return !same_status(status_of(dir / "f0.cmake"), before); })
                                : wait_until(run, [&] { return !temporary_files(dir.path).empty(); });
    ASSERT_TRUE(caught) << "the run ended before the moment to send the signal";
    ::kill(run.pid(), c.signal);
    Finished result = run.wait();

    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, c.signal) << "exit status " << result.status << ", stderr: " << result.err;
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
    int rewritten = 0;
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "f" + std::to_string(i) + ".cmake";
      std::string text = read_file(dir / name);
      EXPECT_TRUE(text == old_text || text == new_text) << name << " is torn: " << text.size() << " bytes";
      if (text == new_text) ++rewritten;
      if (c.hard_linked) {
        EXPECT_EQ(status_of(dir / name).st_ino, status_of(dir / "links" / name).st_ino) << name;
      }
    }
    // The signal came while the first file was being written: it is finished or untouched.
    EXPECT_LT(rewritten, kFiles);
  }
}

// Two runs on one hard-linked file, the second reading it while the first writes
// it. The second sees the old text or the new one, never a half-written mix.
TEST(Concurrency, TwoRunsOnAHardLinkedFileNeverTearIt) {
  constexpr int kCommands = 200000;  // a few megabytes: the write takes a while
  const std::string old_text = unformatted_sets(kCommands);
  const std::string new_text = formatted_sets(kCommands);
  ScratchDir dir;
  write_file(dir / "big.cmake", old_text);
  ASSERT_EQ(::link((dir / "big.cmake").c_str(), (dir / "twin.cmake").c_str()), 0);
  age(dir / "big.cmake");
  struct stat before = status_of(dir / "big.cmake");
  ASSERT_EQ(::mkfifo((dir / "hold.cmake").c_str(), 0600), 0);

  // The second run waits on the FIFO, its first FILE, until the first run writes.
  DruxRun second({"format", "-i", "hold.cmake", "big.cmake"}, dir.path);
  DruxRun first({"format", "-i", "big.cmake"}, dir.path);
  int hold = open_fifo_writer(dir / "hold.cmake");
  ASSERT_GE(hold, 0) << "the second run never opened its FIFO";
  ASSERT_TRUE(wait_until(first, [&] { return !same_status(status_of(dir / "big.cmake"), before); }))
      << "the first run ended before it was seen writing";
  write_and_close(hold, "set(X 1)\n");
  Finished first_result = first.wait();
  Finished second_result = second.wait();

  EXPECT_FALSE(first_result.timed_out);
  EXPECT_FALSE(second_result.timed_out);
  EXPECT_EQ(first_result.status, 0) << first_result.err;
  EXPECT_EQ(first_result.err, "");
  // The second run either found the file formatted already, or read it before the
  // first run wrote it and must then leave it alone and say so.
  if (second_result.status == 0) {
    EXPECT_EQ(second_result.err, "");
  } else {
    EXPECT_EQ(second_result.status, 1);
    EXPECT_EQ(second_result.err, "big.cmake: changed while being formatted\n");
  }
  EXPECT_TRUE(read_file(dir / "big.cmake") == new_text) << "big.cmake is torn";
  EXPECT_EQ(status_of(dir / "big.cmake").st_ino, status_of(dir / "twin.cmake").st_ino);
}

// A file edited or replaced after drux read it keeps the edit; the run says so.
// The run is held on a FIFO, its second FILE, while the first is changed.
TEST(ChangedFile, AnEditMadeWhileFormattingIsKept) {
  struct Case {
    const char* name;
    bool replace;
    bool hard_linked;
  };
  const Case cases[] = {
      {"edited where it stands", false, false},
      {"replaced by another file", true, false},
      {"edited, hard-linked", false, true},
  };
  // The edit has the old text's size: only the file's times show it.
  const std::string edit = "set(B   c)\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir / "a.cmake", "set(A   b)\n");
    if (c.hard_linked) {
      ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "twin.cmake").c_str()), 0);
    }
    age(dir / "a.cmake");
    ASSERT_EQ(::mkfifo((dir / "hold.cmake").c_str(), 0600), 0);

    DruxRun run({"format", "-i", "a.cmake", "hold.cmake"}, dir.path);
    int hold = open_fifo_writer(dir / "hold.cmake");
    ASSERT_GE(hold, 0) << "the run never opened its FIFO";
    // a.cmake has been read now.
    if (c.replace) {
      write_file(dir / "new.cmake", edit);
      fs::rename(dir / "new.cmake", dir / "a.cmake");
    } else {
      write_file(dir / "a.cmake", edit);
    }
    write_and_close(hold, "set(X 1)\n");
    Finished result = run.wait();

    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "a.cmake: changed while being formatted\n");
    EXPECT_EQ(read_file(dir / "a.cmake"), edit);
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// A FILE that can be read only once is formatted from that one read.
TEST(ReadOnce, PipesAndFifosAreReadOnce) {
  const std::string input = "if(A)\nset(X 1)\nendif()\n";
  const std::string formatted = "if (A)\n    set(X 1)\nendif ()\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool fifo;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"standard input on a pipe", {"format", "/dev/stdin"}, false, 0, formatted, ""},
      {"standard input, checked", {"format", "--check", "/dev/stdin"}, false, 1, "", "*"},
      {"a named FIFO", {"format", "f.cmake"}, true, 0, formatted, ""},
      // There is no file to put the formatted text in: a failure, nothing lost.
      {"a pipe in place",
       {"format", "-i", "/dev/stdin"},
       false,
       1,
       "",
       "Failed to write /dev/stdin: not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    int pipe_fds[2] = {-1, -1};
    DruxRun::Options options;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo((dir / "f.cmake").c_str(), 0600), 0);
    } else {
      ASSERT_EQ(::pipe(pipe_fds), 0);
      options.stdin_fd = pipe_fds[0];
    }
    DruxRun run(c.args, dir.path, options);
    if (c.fifo) {
      int fd = open_fifo_writer(dir / "f.cmake");
      ASSERT_GE(fd, 0) << "drux never opened the FIFO";
      write_and_close(fd, input);
    } else {
      ::close(pipe_fds[0]);
      write_and_close(pipe_fds[1], input);
    }
    Finished result = run.wait();
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    if (c.err == "*") {
      EXPECT_NE(result.err.find("+    set(X 1)\n"), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(result.err, c.err);
    }
  }
}

// A configuration file that is not a regular file, or is far too large, is passed
// over like an unusable one, with a warning: no run waits on it or reads it without
// end.
TEST(Configuration, OnlyRegularFilesOfSaneSizeAreRead) {
  struct Case {
    const char* name;
    const char* file;
    const char* setup;
    const char* warning;
  };
  const Case cases[] = {
      {".druxrc is a FIFO", ".druxrc", "fifo", "warning: .druxrc skipped: not a regular file\n"},
      {"pyproject.toml is a FIFO", "pyproject.toml", "fifo", "warning: pyproject.toml skipped: not a regular file\n"},
      {".druxrc links to /dev/zero", ".druxrc", "zero", "warning: .druxrc skipped: not a regular file\n"},
      {".druxrc is larger than 16 MiB", ".druxrc", "huge", "warning: .druxrc skipped: larger than 16 MiB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fs::path file = dir / c.file;
    std::string setup = c.setup;
    if (setup == "fifo") {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    if (setup == "zero") fs::create_symlink("/dev/zero", file);
    // Valid TOML that would narrow the lines to 20 columns, if it were read.
    if (setup == "huge") write_file(file, "line_width = 20\n#" + std::string(16 << 20, 'x') + "\n");
    write_file(dir / "a.cmake", "set(Alpha beta gamma delta)\n");

    DruxRun format({"format", "a.cmake"}, dir.path);
    Finished formatted = format.wait();
    EXPECT_FALSE(formatted.timed_out);
    EXPECT_EQ(formatted.status, 0);
    EXPECT_EQ(formatted.out, "set(Alpha beta gamma delta)\n");
    EXPECT_EQ(formatted.err, c.warning);
    if (std::string(c.file) != ".druxrc" || setup == "huge") continue;

    DruxRun scan({"scan", "--write", "a.cmake"}, dir.path);
    Finished scanned = scan.wait();
    EXPECT_FALSE(scanned.timed_out);
    EXPECT_EQ(scanned.status, 1);
    EXPECT_EQ(scanned.err, "Failed to read .druxrc: not a regular file\n");
    EXPECT_EQ(fs::symlink_status(file).type(), setup == "fifo" ? fs::file_type::fifo : fs::file_type::symlink);
  }
}

/// A POSIX access ACL in its extended-attribute form: the owner, the user nobody
/// and the mask may read and write, group and others may read.
std::string access_acl() {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 6, kNobody}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}};
  std::string value;
  auto put = [&value](auto number) { value.append(reinterpret_cast<const char*>(&number), sizeof number); };
  put(std::uint32_t{2});  // the version
  for (const Entry& entry : entries) {
    put(entry.tag);
    put(entry.perm);
    put(entry.id);
  }
  return value;
}

std::optional<std::string> attribute(const fs::path& path, const char* name) {
  char buffer[4096];
  ssize_t n = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

// The rewritten file keeps its extended attributes: a user attribute and an ACL,
// whether it is replaced by a new file or written where it stands.
TEST(ExtendedAttributes, AreKeptByTheRewrite) {
  const std::string acl = access_acl();
  for (bool hard_linked : {false, true}) {
    SCOPED_TRACE(hard_linked ? "hard-linked" : "single name");
    ScratchDir dir;
    fs::path file = dir / "a.cmake";
    write_file(file, "set(A   b)\n");
    if (hard_linked) {
      ASSERT_EQ(::link(file.c_str(), (dir / "twin.cmake").c_str()), 0);
    }
    if (::setxattr(file.c_str(), "user.drux_test", "kept", 4, 0) != 0 ||
        ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "no user attributes or ACLs here: " << std::strerror(errno);

    DruxRun run({"format", "-i", "a.cmake"}, dir.path);
    Finished result = run.wait();
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(file), "set(A b)\n");
    EXPECT_EQ(attribute(file, "user.drux_test"), std::optional<std::string>("kept"));
    EXPECT_EQ(attribute(file, "system.posix_acl_access"), std::optional<std::string>(acl));
  }
}

/// A copy of the binary that the user nobody can run (see nobody.hpp).
std::string binary_for_nobody(const ScratchDir& dir) {
  return drux::testing::copy_binary_for_nobody(DRUX_BINARY, dir.path);
}

// A user who may write a file but does not own it rewrites it as a direct write
// would: the file stays its owner's, also in a directory with the sticky bit.
TEST(Ownership, AFileOfAnotherOwnerStaysTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  ScratchDir bin("/tmp");
  std::string binary = binary_for_nobody(bin);
  for (mode_t directory_mode : {mode_t{01777}, mode_t{0777}}) {
    SCOPED_TRACE(directory_mode == 01777 ? "sticky directory" : "directory without sticky bit");
    ScratchDir dir("/tmp");
    ASSERT_EQ(::chmod(dir.path.c_str(), directory_mode), 0);
    fs::path file = dir / "a.cmake";
    write_file(file, "set(A   b)\n");
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

    DruxRun run({"format", "-i", "a.cmake"}, dir.path, {.as_nobody = true, .binary = binary});
    Finished result = run.wait();
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(file), "set(A b)\n");
    EXPECT_EQ(status_of(file).st_uid, 0u);
    EXPECT_EQ(status_of(file).st_mode & 07777, 0666u);
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// Anyone who may read a file may lock it. Another process's lock holds no run up
// for long: a FILE is read after a short wait (and the run says that its text may
// be incomplete), a configuration file at once, and a write gives up after a few
// seconds, leaves the file alone, says so and goes on.
TEST(LockedFile, NoRunWaitsWithoutEndOnAnotherProcesssLock) {
  const std::string input = "if(A)\nset(X   1)\nendif()\n";
  // Indented by 2, as the configuration asks: it was read.
  const std::string formatted = "if (A)\n  set(X 1)\nendif ()\n";
  const std::string config = "indent_width = 2\n";
  // A FILE is still formatted, but the text may be torn: the run says so and fails.
  const std::string read_unlocked =
      "a.cmake: read while another process held a lock on it; the text may be incomplete\n";
  struct Case {
    const char* name;
    const char* locked;
    int operation;
    std::vector<std::string> args;
    int status;
    std::optional<std::string> out;  // nothing: not compared
    std::string err;                 // "*": a --check report
    bool c_formatted;
  };
  const Case cases[] = {
      {"format", "a.cmake", LOCK_EX, {"format", "a.cmake"}, 1, formatted, read_unlocked, false},
      {"format --check", "a.cmake", LOCK_EX, {"format", "--check", "a.cmake"}, 1, "", "*", false},
      {"a scanned file",
       "a.cmake",
       LOCK_EX,
       {"format", "b.cmake", "--scan-only", "a.cmake"},
       0,
       "set(B c)\n",
       "",
       false},
      {"scan", "a.cmake", LOCK_EX, {"scan", "a.cmake"}, 0, "[functions]\n", "", false},
      {"parse", "a.cmake", LOCK_EX, {"parse", "a.cmake"}, 0, std::nullopt, "", false},
      {"format -i, exclusive lock",
       "a.cmake",
       LOCK_EX,
       {"format", "-i", "a.cmake", "c.cmake"},
       1,
       "",
       "a.cmake: locked by another process\n",
       true},
      {"format -i, shared lock",
       "a.cmake",
       LOCK_SH,
       {"format", "-i", "a.cmake", "c.cmake"},
       1,
       "",
       "a.cmake: locked by another process\n",
       true},
      {"a locked .druxrc", ".druxrc", LOCK_EX, {"format", "a.cmake"}, 0, formatted, "", false},
      {"scan --write, locked .druxrc",
       ".druxrc",
       LOCK_EX,
       {"scan", "--write", "a.cmake"},
       1,
       "",
       ".druxrc: locked by another process\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir / ".druxrc", config);
    write_file(dir / "a.cmake", input);
    write_file(dir / "b.cmake", "set(B c)\n");
    write_file(dir / "c.cmake", "set(C   d)\n");
    LockHolder lock(dir / c.locked, c.operation);
    ASSERT_TRUE(lock.held()) << "the lock holder could not lock " << c.locked;

    DruxRun run(c.args, dir.path);
    Finished result = wait_at_most(run, kBoundedRunTimeout);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, c.status);
    if (c.out) {
      EXPECT_EQ(result.out, *c.out);
    }
    if (c.err == "*") {
      EXPECT_TRUE(result.err.starts_with(read_unlocked)) << result.err;
      EXPECT_NE(result.err.find("+  set(X 1)\n"), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(read_file(dir / "a.cmake"), input);
    EXPECT_EQ(read_file(dir / ".druxrc"), config);
    EXPECT_EQ(read_file(dir / "c.cmake"), c.c_formatted ? "set(C d)\n" : "set(C   d)\n");
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// A FILE read without its lock, after another process held it longer than a read
// waits, may have been torn by a write meanwhile whose times already showed. When
// the lock is gone by the time the file would be written, it is still left alone.
// The run is held on a FIFO, its second FILE, while the lock holder goes.
TEST(LockedFile, AFileReadWithoutItsLockIsNotWrittenOver) {
  ScratchDir dir;
  write_file(dir / "a.cmake", "set(A   b)\n");
  ASSERT_EQ(::mkfifo((dir / "hold.cmake").c_str(), 0600), 0);
  std::optional<LockHolder> lock;
  lock.emplace(dir / "a.cmake", LOCK_EX);
  ASSERT_TRUE(lock->held());

  DruxRun run({"format", "-i", "a.cmake", "hold.cmake"}, dir.path);
  int hold = open_fifo_writer(dir / "hold.cmake");
  ASSERT_GE(hold, 0) << "the run never opened its FIFO";
  // a.cmake has been read now; its lock goes before it is written.
  lock.reset();
  write_and_close(hold, "set(X 1)\n");
  Finished result = wait_at_most(run, kBoundedRunTimeout);

  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "a.cmake: changed while being formatted\n");
  EXPECT_EQ(read_file(dir / "a.cmake"), "set(A   b)\n");
  EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
}

/// A symbolic link at `link` to `target`, owned by `owner`.
void plant_link(const fs::path& target, const fs::path& link, uid_t owner) {
  fs::create_symlink(target, link);
  ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0) << link;
}

// In a world-writable directory with the sticky bit (like /tmp), a symbolic link
// is followed to a write only when it is the user's own or the directory owner's:
// any other user could have planted it to lead the write elsewhere. Every link on
// the way counts, a directory's among them.
TEST(LinkInSharedDirectory, AnotherUsersLinkIsNotFollowedToAWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's links needs root";
  const std::string input = "set(A   b)\n";
  const std::string refusal =
      ": it is in a sticky world-writable directory, and neither the user running drux nor "
      "the directory's owner owns it\n";
  struct Link {
    std::string name;
    std::string target;  // "@" stands for the directory outside
    uid_t owner;
  };
  struct Case {
    const char* name;
    mode_t mode;
    uid_t directory_owner;
    std::vector<Link> links;
    std::vector<std::string> args;
    std::string refused_link;         // empty: the write goes through the links
    std::string refused_before = {};  // the message when the file is refused before the links are looked at
  };
  const Case cases[] = {
      // A link that leads nowhere is not read, so it is refused whoever owns it.
      {".druxrc of another user, to a file not there yet",
       01777,
       0,
       {{".druxrc", "@/created", kNobody}},
       {"scan", "--write", "s.cmake"},
       ".druxrc",
       "Failed to read .druxrc: No such file or directory (os error 2)\n"},
      {"a FILE of another user", 01777, 0, {{"a.cmake", "@/a.cmake", kNobody}}, {"format", "-i", "a.cmake"}, "a.cmake"},
      {"the second link of a chain",
       01777,
       0,
       {{"a.cmake", "b.cmake", 0}, {"b.cmake", "@/a.cmake", kNobody}},
       {"format", "-i", "a.cmake"},
       "b.cmake"},
      {"a directory on the way", 01777, 0, {{"sub", "@", kNobody}}, {"format", "-i", "sub/a.cmake"}, "sub"},
      {"a link reached through \"..\"",
       01777,
       0,
       {{"a.cmake", "@/a.cmake", kNobody}},
       {"format", "-i", "real/../a.cmake"},
       "a.cmake"},
      {"the user's own link", 01777, 0, {{"a.cmake", "@/a.cmake", 0}}, {"format", "-i", "a.cmake"}, ""},
      {"the directory owner's link",
       01777,
       kNobody,
       {{"a.cmake", "@/a.cmake", kNobody}},
       {"format", "-i", "a.cmake"},
       ""},
      {"a directory without the sticky bit",
       0777,
       0,
       {{"a.cmake", "@/a.cmake", kNobody}},
       {"format", "-i", "a.cmake"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("/tmp");
    ScratchDir elsewhere("/tmp");
    ASSERT_EQ(::chown(dir.path.c_str(), c.directory_owner, c.directory_owner), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), c.mode), 0);
    write_file(dir / "s.cmake", "set(S 1)\n");
    fs::create_directory(dir / "real");
    write_file(elsewhere / "a.cmake", input);
    for (const Link& link : c.links) {
      std::string target = link.target.starts_with("@") ? elsewhere.path.string() + link.target.substr(1) : link.target;
      plant_link(target, dir / link.name, link.owner);
    }

    DruxRun run(c.args, dir.path);
    Finished result = wait_at_most(run, kBoundedRunTimeout);
    EXPECT_FALSE(result.timed_out);
    if (c.refused_link.empty()) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(read_file(elsewhere / "a.cmake"), "set(A b)\n");
    } else {
      EXPECT_EQ(result.status, 1);
      std::string written = c.args.front() == "scan" ? ".druxrc" : c.args.back();
      EXPECT_EQ(result.err, !c.refused_before.empty() ? c.refused_before
                                                      : "Failed to write " + written + ": symbolic link " +
                                                            c.refused_link + " not followed" + refusal);
      EXPECT_EQ(read_file(elsewhere / "a.cmake"), input);
    }
    EXPECT_FALSE(fs::exists(elsewhere / "created"));
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
    EXPECT_EQ(temporary_files(elsewhere.path), std::vector<std::string>{});
  }
}

// A FILE that is an endless stream of bytes that are not UTF-8 fails at its first
// bad bytes, not after reading gigabytes of them.
TEST(EndlessStream, BadBytesFailTheReadAtOnce) {
  ScratchDir dir;
  fs::create_symlink("/dev/urandom", dir / "a.cmake");
  for (const char* command : {"format", "scan", "parse"}) {
    SCOPED_TRACE(command);
    DruxRun run({command, "a.cmake"}, dir.path);
    Finished result = wait_at_most(run, kBoundedRunTimeout);
    EXPECT_FALSE(result.timed_out);
    std::string path = std::string(command) == "parse" ? "file" : "a.cmake";
    EXPECT_EQ(result.err, "Failed to read " + path + ": stream did not contain valid UTF-8\n");
    EXPECT_EQ(result.status, std::string(command) == "scan" ? 0 : 1);
  }
}

// SIGKILL cannot be held back: a hard-linked file killed halfway through its write
// where it stands may be torn, but then its whole old text stands beside it.
TEST(KilledWriteInPlace, LeavesTheOldTextBesideATornFile) {
  constexpr int kRuns = 12;
  // About 14 MB, written in a few milliseconds. The text shrinks, so the file's
  // status first changes with the write itself.
  const auto [old_text, new_text] = large_text(14000000, false);
  int torn = 0;
  for (int run_number = 0; run_number < kRuns; ++run_number) {
    SCOPED_TRACE("run " + std::to_string(run_number));
    ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(write_hard_linked(dir, old_text));
    struct stat before = status_of(dir / "big.cmake");

    DruxRun run({"format", "-i", "big.cmake"}, dir.path);
    ASSERT_TRUE(wait_until(run, [&] { return !same_status(status_of(dir / "big.cmake"), before); }))
        << "the run ended before it was seen writing";
    ::kill(run.pid(), SIGKILL);
    Finished result = run.wait();
    EXPECT_EQ(result.signal, SIGKILL);

    std::string text = read_file(dir / "big.cmake");
    // Whatever the moment, nothing but the whole old text ever stands by the name
    // of the saved copy.
    if (fs::exists(dir / "big.cmake.drux-saved")) {
      EXPECT_TRUE(read_file(dir / "big.cmake.drux-saved") == old_text) << "the saved copy is not the old text";
    }
    if (text == old_text || text == new_text) continue;
    ++torn;
    EXPECT_TRUE(fs::exists(dir / "big.cmake.drux-saved"))
        << "big.cmake is torn (" << text.size() << " bytes) and its old text is nowhere";
    EXPECT_EQ(status_of(dir / "big.cmake").st_ino, status_of(dir / "twin.cmake").st_ino);
  }
  std::cout << torn << " of " << kRuns << " kills tore the file\n";
}

/// A file capability in its extended-attribute form: cap_net_raw, permitted and
/// effective.
std::string net_raw_capability() {
  const std::uint32_t words[] = {0x02000001u, 1u << 13, 0, 0, 0};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// Writing a file makes the kernel clear its set-id bits and its file capabilities;
// the rewrite gives them back, whether a new file replaces it or it is written
// where it stands.
TEST(SetIdAndCapabilities, AreKeptByTheRewrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user and setting capabilities need root";
  ScratchDir bin("/tmp");
  std::string binary = binary_for_nobody(bin);
  for (bool hard_linked : {false, true}) {
    SCOPED_TRACE(hard_linked ? "hard-linked" : "single name");
    ScratchDir dir("/tmp");
    ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
    fs::path file = dir / "a.cmake";

    // The set-id bits of a file whose owner runs drux.
    write_file(file, "set(A   b)\n");
    if (hard_linked) {
      ASSERT_EQ(::link(file.c_str(), (dir / "twin.cmake").c_str()), 0);
    }
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 06755), 0);
    DruxRun as_owner({"format", "-i", "a.cmake"}, dir.path, {.as_nobody = true, .binary = binary});
    Finished owned = as_owner.wait();
    EXPECT_EQ(owned.status, 0) << owned.err;
    EXPECT_EQ(read_file(file), "set(A b)\n");
    EXPECT_EQ(status_of(file).st_mode & 07777, 06755u);
    EXPECT_EQ(status_of(file).st_uid, kNobody);

    // A file capability, which only root may set.
    write_file(file, "set(B   c)\n");
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0755), 0);
    const std::string capability = net_raw_capability();
    if (::setxattr(file.c_str(), "security.capability", capability.data(), capability.size(), 0) != 0)
      GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
    std::optional<std::string> set = attribute(file, "security.capability");
    DruxRun as_root({"format", "-i", "a.cmake"}, dir.path);
    Finished rooted = as_root.wait();
    EXPECT_EQ(rooted.status, 0) << rooted.err;
    EXPECT_EQ(read_file(file), "set(B c)\n");
    EXPECT_EQ(attribute(file, "security.capability"), set);
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// A file bind-mounted over another, as containers mount single files, cannot be
// replaced by a rename; it is written where it stands.
TEST(BindMount, AFileMountedOverAnotherIsWrittenWhereItStands) {
  if (::geteuid() != 0) GTEST_SKIP() << "bind-mounting a file needs root";
  ScratchDir dir;
  write_file(dir / "source.cmake", "set(A   b)\n");
  write_file(dir / "a.cmake", "placeholder\n");
  if (::mount((dir / "source.cmake").c_str(), (dir / "a.cmake").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);

  DruxRun run({"format", "-i", "a.cmake"}, dir.path);
  Finished result = run.wait();
  std::string mounted = read_file(dir / "a.cmake");
  ::umount2((dir / "a.cmake").c_str(), MNT_DETACH);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(mounted, "set(A b)\n");
  EXPECT_EQ(read_file(dir / "source.cmake"), "set(A b)\n");
  EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
}

// Many files are written into their temporary files first and renamed together
// later. A signal that ends the run meanwhile removes every one of them, and every
// file is its old text or its whole new text.
TEST(ManyFiles, AnEndingSignalRemovesEveryPendingTemporaryFile) {
  constexpr int kFiles = 60;
  constexpr int kCommands = 15000;  // about a quarter of a megabyte a file
  const std::string old_text = unformatted_sets(kCommands);
  const std::string new_text = formatted_sets(kCommands);
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number == SIGINT ? "SIGINT" : "SIGTERM");
    ScratchDir dir;
    DruxRun run(many_files(dir, kFiles, old_text), dir.path);
    ASSERT_TRUE(wait_until(run, [&] { return temporary_files(dir.path).size() >= 10; }))
        << "the run ended before ten temporary files were seen";
    ::kill(run.pid(), signal_number);
    Finished result = run.wait();

    EXPECT_EQ(result.signal, signal_number) << "exit status " << result.status << ", stderr: " << result.err;
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "f" + std::to_string(i) + ".cmake";
      std::string text = read_file(dir / name);
      EXPECT_TRUE(text == old_text || text == new_text) << name << " is torn: " << text.size() << " bytes";
    }
  }
}

// A file edited after its new text went into a temporary file, and before the
// files are renamed together, keeps the edit; the others are written.
TEST(ManyFiles, AFileEditedWhileItsNewTextWaitsIsKept) {
  constexpr int kFiles = 60;
  constexpr int kCommands = 15000;
  const std::string old_text = unformatted_sets(kCommands);
  const std::string new_text = formatted_sets(kCommands);
  const std::string edit = "set(B   c)\n";
  ScratchDir dir;
  std::vector<std::string> args = many_files(dir, kFiles, old_text);
  DruxRun run(args, dir.path);
  // Two temporary files: the first file's new text waits for the rest.
  ASSERT_TRUE(wait_until(run, [&] { return temporary_files(dir.path).size() >= 2; }))
      << "the run ended before two temporary files were seen";
  write_file(dir / "f0.cmake", edit);
  Finished result = run.wait();

  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "f0.cmake: changed while being formatted\n");
  EXPECT_EQ(read_file(dir / "f0.cmake"), edit);
  for (int i = 1; i < kFiles; ++i) {
    std::string name = "f" + std::to_string(i) + ".cmake";
    EXPECT_TRUE(read_file(dir / name) == new_text) << name << " was not written";
  }
  EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
}

// Two runs over the same files in opposite orders: neither holds a file locked
// while it waits for another, so neither waits for the other without end. The
// second file takes much longer to format than the first, so that each run would
// hold its first file when it comes to its second. Each file ends formatted; a run
// that finds a file already replaced by the other says so.
TEST(ManyFiles, TwoRunsInOppositeOrdersDoNotWaitForEachOther) {
  constexpr int kSmall = 60000;
  constexpr int kLarge = 800000;
  for (int run_number = 0; run_number < 3; ++run_number) {
    SCOPED_TRACE("run " + std::to_string(run_number));
    ScratchDir dir;
    write_file(dir / "a.cmake", unformatted_sets(kSmall));
    write_file(dir / "b.cmake", unformatted_sets(kLarge));
    DruxRun forward({"format", "-i", "a.cmake", "b.cmake"}, dir.path);
    DruxRun backward({"format", "-i", "b.cmake", "a.cmake"}, dir.path);
    bool ended = ends_within(forward, std::chrono::seconds(60)) && ends_within(backward, std::chrono::seconds(10));
    if (!ended) {
      ::kill(forward.pid(), SIGKILL);
      ::kill(backward.pid(), SIGKILL);
    }
    Finished results[] = {forward.wait(), backward.wait()};
    ASSERT_TRUE(ended) << "the two runs wait for each other";
    for (const Finished& result : results) {
      std::istringstream lines(result.err);
      for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line == "a.cmake: changed while being formatted" ||
                    line == "b.cmake: changed while being formatted")
            << line;
      EXPECT_EQ(result.status, result.err.empty() ? 0 : 1);
    }
    EXPECT_TRUE(read_file(dir / "a.cmake") == formatted_sets(kSmall));
    EXPECT_TRUE(read_file(dir / "b.cmake") == formatted_sets(kLarge));
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

}  // namespace
