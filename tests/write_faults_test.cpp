// Runs the built drux binary under faults injected at a chosen system call (by
// strace), on a file system without fallocate (an ext2 image on a loop device) and
// one that keeps whole-second times (ext4 with 128-byte inodes), in an append-only
// directory, at the length limit of a path, against many locks held at once, and
// with a directory on the path swapped meanwhile. Each case checks that a file is
// left byte for byte as it was until drux starts to write it, that an edit made
// meanwhile is kept, that a leftover says what it is, and that no run stalls. The
// saved copies of writes in place that were cut off are saved_copy_test.cpp's.
//
// Cases that need root, a loop device, strace, git or user extended attributes are
// skipped with the reason where they are missing.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "drux_run.hpp"
#include "fault_injection.hpp"

namespace fs = std::filesystem;

namespace {

using namespace drux::testing;

const std::string kNoSpace = "Failed to write a.cmake: No space left on device (os error 28)\n";

// Without fallocate, the room for a text that grows is taken by writing its tail
// past the old end. A full disk then fails before a byte of the old text changes,
// and the file keeps its old text, its old size and the disk its free space: when
// the old text cannot even be saved, and when it can but the tail does not fit.
TEST(NoFallocate, AFullDiskLeavesTheFileAsItWas) {
  const GrowingText text = growing_text(33000);  // 330 KB, 132 KB more when formatted
  struct Case {
    const char* name;
    std::uint64_t leave;
  };
  const Case cases[] = {
      {"no room for the saved copy", 100 << 10},
      {"room for the saved copy, not for the tail", text.old_text.size() + (60 << 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir images;
    ScratchDir dir;
    if (std::string why = mount_ext2(dir, images, 4096); !why.empty()) GTEST_SKIP() << why;
    write_file(dir / "a.cmake", text.old_text);
    ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);
    fill_leaving(dir.path, c.leave);
    std::uint64_t free_before = free_bytes(dir.path);

    DruxRun run({"format", "-i", "a.cmake"}, dir.path);
    Finished result = run.wait();

    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, kNoSpace);
    EXPECT_TRUE(read_file(dir / "a.cmake") == text.old_text)
        << "a.cmake holds " << fs::file_size(dir / "a.cmake") << " bytes";
    EXPECT_EQ(status_of(dir / "a.cmake").st_ino, status_of(dir / "b.cmake").st_ino);
    EXPECT_EQ(free_bytes(dir.path), free_before);
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// A failure after the room was reserved and before the first byte changed: the
// file keeps its old size, and the room reserved past its end is given back, on
// each kind of file system at hand. The first write into the file fails.
TEST(GiveBack, AFailureBeforeTheFirstByteGivesBackTheRoom) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  const GrowingText text = growing_text(33000);
  struct Case {
    const char* name;
    const char* file_system;  // "" for the one that holds the temporary directory
  };
  const Case cases[] = {{"the temporary directory's file system", ""}, {"tmpfs", "tmpfs"}, {"ext2", "ext2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir images;
    ScratchDir dir;
    std::string kind = c.file_system;
    if (kind == "tmpfs") {
      if (::geteuid() != 0 || ::mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=4m") != 0) {
        std::cout << "skipped: cannot mount a tmpfs here\n";
        continue;
      }
      dir.mounted = true;
    }
    if (kind == "ext2") {
      if (std::string why = mount_ext2(dir, images, 4096); !why.empty()) {
        std::cout << "skipped: " << why << "\n";
        continue;
      }
    }
    write_file(dir / "a.cmake", text.old_text);
    ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);
    struct stat before = status_of(dir / "a.cmake");

    // The old text is copied by copy_file_range, so the first pwrite64 into the
    // file is the write of the new text (or, without fallocate, of its tail).
    auto run = run_injected(*strace, "pwrite64:error=EIO:when=1", {"format", "-i", "a.cmake"}, dir.path);
    Finished result = run->wait();

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Failed to write a.cmake: Input/output error (os error 5)\n");
    EXPECT_TRUE(read_file(dir / "a.cmake") == text.old_text);
    EXPECT_EQ(status_of(dir / "a.cmake").st_size, before.st_size);
    EXPECT_EQ(status_of(dir / "a.cmake").st_blocks, before.st_blocks) << "the reserved room was kept";
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// The owner of a directory on the path can swap it for a link and back while drux
// writes. Whatever the path names later, the file is written only in the directory
// that the check of the links on the way found, or left alone. The run is stopped
// right after its last look at the path, while the directory becomes a link to
// another, and again right after it opened the directory, while the link goes
// and the directory comes back.
TEST(SwappedDirectory, TheWriteStaysInTheDirectoryThatWasChecked) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  ScratchDir dir;
  const fs::path shared = dir / "s", secure = dir / "secure", x = shared / "x", file = x / "a.cmake";
  const std::string old_text = "project(x)\nset(A  a b)\n";
  auto lay_out = [&] {
    fs::remove_all(shared);
    fs::remove_all(secure);
    fs::create_directories(x);
    fs::create_directory(secure);
    write_file(file, old_text);
  };
  const std::vector<std::string> args = {"format", "-i", file.string()};
  const std::string calls = "newfstatat,openat";
  lay_out();
  std::vector<std::string> trace = trace_of(*strace, calls, {file, x}, args, dir.path);
  const std::string directory_open = "openat(AT_FDCWD, \"" + x.string() + "\", O_RDONLY|O_CLOEXEC|O_DIRECTORY";
  int last_look = calls_before(trace, "newfstatat", directory_open);
  int opening = calls_before(trace, "openat", directory_open) + 1;
  ASSERT_GT(last_look, 0) << "the directory is never opened by its path";

  lay_out();
  ScratchDir logs;
  const fs::path log = logs / "trace";
  std::vector<std::string> injected = {"-qq",
                                       "-o",
                                       log.string(),
                                       "-P",
                                       file.string(),
                                       "-P",
                                       x.string(),
                                       "-e",
                                       "trace=" + calls,
                                       "-e",
                                       "inject=newfstatat:signal=SIGSTOP:when=" + std::to_string(last_look),
                                       "-e",
                                       "inject=openat:signal=SIGSTOP:when=" + std::to_string(opening),
                                       "-E",
                                       kNoLeakCheck,
                                       "--",
                                       DRUX_BINARY};
  injected.insert(injected.end(), args.begin(), args.end());
  DruxRun run(injected, dir.path, DruxRun::Options{.binary = *strace});
  pid_t drux = traced_process(run);
  ASSERT_GT(drux, 0);
  ASSERT_TRUE(wait_until(run, [&] { return stopped(log, 1); })) << "the run never stopped after its last look";
  fs::rename(x, shared / "x.real");
  fs::create_directory_symlink(secure, x);
  ::kill(drux, SIGCONT);
  ASSERT_TRUE(wait_until(run, [&] { return stopped(log, 2); }))
      << "the run never stopped after it opened the directory";
  fs::remove(x);
  fs::rename(shared / "x.real", x);
  ::kill(drux, SIGCONT);
  Finished result = run.wait();

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, file.string() + ": changed while being formatted\n");
  EXPECT_EQ(read_file(file), old_text);
  EXPECT_EQ(temporary_files(x), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_empty(secure)) << "a file was written in the other directory";
}

// Where a file system keeps times in whole seconds (ext4 with 128-byte inodes,
// ext3, FAT, HFS+, some NFS servers), an edit of the same size within the second
// of the last write leaves size and times as they were. The last look before the
// write compares the bytes too, whether a new file replaces the file or it is
// written where it stands. The edit comes while the first flush (the new file's,
// or the saved copy's) is made slow, in the second the file was written.
TEST(WholeSecondTimes, AnEditOfTheSameSizeWithinTheSecondIsKept) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  ScratchDir images;
  ScratchDir dir;
  if (std::string why = mount_image(dir, images, 65536, "mkfs.ext4 -q -F -I 128"); !why.empty()) GTEST_SKIP() << why;
  const std::string old_text = "set(MARK     old)\nset(B     b)\n", edit = "set(MARK     NEW)";
  const std::string edited = edit + old_text.substr(edit.size());
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "written where it stands" : "replaced by a new file");
    for (int attempt = 0;; ++attempt) {
      ASSERT_LT(attempt, 10) << "the edit never landed in the second of the file's last write";
      fs::remove(dir / "a.cmake");
      fs::remove(dir / "b.cmake");
      // Just after a second begins, so that the edit lands in the same second.
      sleep_into_next_second();
      write_file(dir / "a.cmake", old_text);
      if (linked) {
        ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);
      }
      struct stat written = status_of(dir / "a.cmake");
      auto run = run_injected(*strace, "fsync:delay_enter=500000:when=1", {"format", "-i", "a.cmake"}, dir.path);
      ASSERT_TRUE(wait_until(*run, [&] { return !temporary_files(dir.path).empty(); }))
          << "the run ended before it made its first file";
      int fd = ::open((dir / "a.cmake").c_str(), O_WRONLY);
      ASSERT_EQ(::pwrite(fd, edit.data(), edit.size(), 0), static_cast<ssize_t>(edit.size()));
      ::close(fd);
      struct stat after = status_of(dir / "a.cmake");
      Finished result = run->wait();
      if (after.st_mtim.tv_sec != written.st_mtim.tv_sec || after.st_ctim.tv_sec != written.st_ctim.tv_sec) continue;

      EXPECT_EQ(after.st_mtim.tv_nsec, 0) << "the file system keeps more than whole seconds";
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "a.cmake: changed while being formatted\n");
      EXPECT_EQ(read_file(dir / "a.cmake"), edited);
      EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
      break;
    }
  }
}

// A file cut short and written again while it is read (a shell's `>`, a copy over
// it) can be read only in part, and then regain its old size within the same
// second: the size and the times stay as they were before the read. The text read
// is then shorter than the size seen, and the file counts as changed. The run is
// stopped just before it reads (the file is cut to its first line) and at its
// first flush (the rest is written back, changed).
TEST(WholeSecondTimes, AFileReadInPartIsNotWritten) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  ScratchDir images;
  ScratchDir dir;
  ScratchDir logs;
  if (std::string why = mount_image(dir, images, 65536, "mkfs.ext4 -q -F -I 128"); !why.empty()) GTEST_SKIP() << why;
  if (!user_attributes_kept(dir.path)) GTEST_SKIP() << "the image keeps no user attributes";
  const std::string head = "set(A     a)\n", rest = "set(B     b)\nset(C     c)\n";
  std::string changed_rest = rest;
  changed_rest[4] = 'X';
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 10) << "the writer never finished in the second of the file's last write";
    fs::remove(dir / "a.cmake");
    fs::remove(logs / "trace");
    sleep_into_next_second();
    write_file(dir / "a.cmake", head + rest);
    struct stat written = status_of(dir / "a.cmake");
    // The look for a saved copy comes right before the read.
    auto run = run_injected(*strace, "fgetxattr,fsync:signal=SIGSTOP:when=1", {"format", "-i", "a.cmake"}, dir.path,
                            logs / "trace");
    pid_t drux = traced_process(*run);
    ASSERT_TRUE(wait_until(*run, [&] { return stopped(logs / "trace", 1); })) << "the run never came to the read";
    int fd = ::open((dir / "a.cmake").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ::kill(drux, SIGCONT);
    ASSERT_TRUE(wait_until(*run, [&] { return stopped(logs / "trace", 2); })) << "the run never flushed";
    ASSERT_EQ(::write(fd, changed_rest.data(), changed_rest.size()), static_cast<ssize_t>(changed_rest.size()));
    ::close(fd);
    struct stat after = status_of(dir / "a.cmake");
    ::kill(drux, SIGCONT);
    Finished result = run->wait();
    if (after.st_mtim.tv_sec != written.st_mtim.tv_sec || after.st_ctim.tv_sec != written.st_ctim.tv_sec) continue;

    EXPECT_EQ(after.st_size, written.st_size);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "a.cmake: changed while being formatted\n");
    EXPECT_EQ(read_file(dir / "a.cmake"), head + changed_rest);
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
    break;
  }
}

// An edit made while the old text is being saved (its flush made slow) is found
// before anything is reserved or written: the file keeps the edit and its size.
// An append, and a touch that changes only the times.
TEST(ChangedWhileSaving, TheFileKeepsTheChangeAndItsSize) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  const GrowingText text = growing_text(33000);
  const std::string line = "set(Z   z)\n";
  for (bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "touch");
    ScratchDir dir;
    write_file(dir / "a.cmake", text.old_text);
    ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);
    age(dir / "a.cmake");

    // The first flush is the saved copy's; it waits a second before it starts.
    auto run = run_injected(*strace, "fsync:delay_enter=1000000:when=1", {"format", "-i", "a.cmake"}, dir.path);
    ASSERT_TRUE(wait_until(*run, [&] { return !temporary_files(dir.path).empty(); }))
        << "the run ended before it saved the old text";
    if (append) {
      std::ofstream(dir / "a.cmake", std::ios::binary | std::ios::app) << line;
    } else {
      fs::last_write_time(dir / "a.cmake", fs::file_time_type::clock::now());
    }
    Finished result = run->wait();

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "a.cmake: changed while being formatted\n");
    EXPECT_TRUE(read_file(dir / "a.cmake") == text.old_text + (append ? line : ""))
        << "a.cmake holds " << fs::file_size(dir / "a.cmake") << " bytes";
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// A file written where it stands is checked in full once its old text is saved,
// before any room is taken, and once more after the room is reserved, before its
// first byte is written: an edit or an append made meanwhile is kept. Without
// fallocate (ext2), the room is taken by writing the new text's tail past the old
// end, which never writes over an append made before it; one made after it cannot
// be cut off with that tail, so the saved copy stays and the message names it. The
// run is stopped as the call named returns: the rename of the saved copy, the
// reservation, or the write of the tail.
TEST(ChangedWhileReserving, AnEditOrAnAppendIsKept) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  const std::string old_text = "if(A)\nset(MARK old)\nendif()\n";
  // Formatted, the text is "if (A)\n    set(MARK old)\nendif ()\n", 6 bytes longer.
  const std::string tail = "if ()\n";
  const std::string changed = "g.cmake: changed while being formatted\n";
  struct Case {
    const char* name;
    bool without_fallocate;
    const char* stop_at;
    bool same_size;
    std::string change;
    std::string left;
    std::string message;
  };
  const Case cases[] = {
      {"an edit of the same size, once the room is reserved", false, "fallocate", true,
       "if(A)\nset(MARK NEW)\nendif()\n", "if(A)\nset(MARK NEW)\nendif()\n", changed},
      {"an append while the saved copy takes its name", true, "renameat2", false, "Z", old_text + "Z", changed},
      {"an append while the room is looked for", true, "fallocate", false, "Z", old_text + "Z", changed},
      {"an append after the tail is written", true, "pwrite64", false, "APPENDED\n", old_text + tail + "APPENDED\n",
       "g.cmake: changed while being formatted; its old text is kept in g.cmake.drux-saved\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir images;
    ScratchDir dir;
    ScratchDir logs;
    if (c.without_fallocate) {
      if (std::string why = mount_ext2(dir, images, 4096); !why.empty()) {
        std::cout << "skipped: " << why << "\n";
        continue;
      }
    }
    write_file(dir / "g.cmake", old_text);
    ASSERT_EQ(::link((dir / "g.cmake").c_str(), (dir / "g2.cmake").c_str()), 0);

    auto run = run_injected(*strace, std::string(c.stop_at) + ":signal=SIGSTOP:when=1", {"format", "-i", "g.cmake"},
                            dir.path, logs / "trace");
    pid_t drux = traced_process(*run);
    ASSERT_TRUE(wait_until(*run, [&] { return stopped(logs / "trace", 1); })) << "the run never stopped";
    int fd = ::open((dir / "g.cmake").c_str(), c.same_size ? O_WRONLY : O_WRONLY | O_APPEND);
    ASSERT_EQ(::pwrite(fd, c.change.data(), c.change.size(), 0), static_cast<ssize_t>(c.change.size()));
    ::close(fd);
    ::kill(drux, SIGCONT);
    Finished result = run->wait();

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(read_file(dir / "g.cmake"), c.left);
    bool kept = c.message != changed;
    if (kept) {
      EXPECT_EQ(read_file(dir / "g.cmake.drux-saved"), old_text);
    }
    EXPECT_EQ(temporary_files(dir.path),
              kept ? std::vector<std::string>{"g.cmake.drux-saved"} : std::vector<std::string>{});
  }
}

// Anyone who may read the files may lock every one of them. A run over many such
// files waits a few seconds in all, not a few seconds for each.
TEST(LockedFiles, TheWaitsAreBoundedForTheWholeRun) {
  constexpr int kFiles = 20;
  ScratchDir dir;
  std::vector<std::string> args = {"format", "-i"};
  std::vector<std::unique_ptr<LockHolder>> locks;
  std::string expected;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "f" + std::to_string(i) + ".cmake";
    write_file(dir / name, "set(A   b)\n");
    locks.push_back(std::make_unique<LockHolder>(dir / name, LOCK_EX));
    ASSERT_TRUE(locks.back()->held());
    args.push_back(name);
    expected += name + ": locked by another process\n";
  }

  DruxRun run(args, dir.path);
  Finished result = wait_at_most(run, kBoundedRunTimeout);
  EXPECT_FALSE(result.timed_out) << "the run waited on each lock in turn";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, expected);
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(read_file(dir / ("f" + std::to_string(i) + ".cmake")), "set(A   b)\n");
}

// Every signal that would end the run and can be caught removes the temporary
// files of the rewrites still pending, and the run ends by that signal. The first
// file is held by another process's shared lock, so that the commit waits for it
// while the new texts of the others are pending.
TEST(Signals, EveryEndingSignalRemovesThePendingTemporaryFiles) {
  constexpr int kFiles = 50;
  const std::string old_text = "set(A   b)\n";
  const std::string new_text = "set(A b)\n";
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,
                         SIGPROF, SIGXCPU, SIGPIPE, SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  for (int signal_number : signals) {
    SCOPED_TRACE(std::string("signal ") + std::to_string(signal_number) + " (" + strsignal(signal_number) + ")");
    ScratchDir dir;
    std::vector<std::string> args = many_files(dir, kFiles, old_text);
    LockHolder lock(dir / "f0.cmake", LOCK_SH);
    ASSERT_TRUE(lock.held());
    DruxRun run(args, dir.path);
    ASSERT_TRUE(wait_until(run, [&] { return temporary_files(dir.path).size() >= kFiles - 1; }))
        << "the run ended before the new texts were seen pending";
    ::kill(run.pid(), signal_number);
    Finished result = run.wait();

    EXPECT_EQ(result.signal, signal_number) << "exit status " << result.status << ", stderr: " << result.err;
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
    EXPECT_EQ(read_file(dir / "f0.cmake"), old_text);
    for (int i = 1; i < kFiles; ++i) {
      std::string name = "f" + std::to_string(i) + ".cmake";
      std::string text = read_file(dir / name);
      EXPECT_TRUE(text == old_text || text == new_text) << name << " is torn: " << text.size() << " bytes";
    }
  }
}

// A directory with the append-only attribute takes new files but lets none be
// renamed or removed: the file cannot be replaced, nor its old text saved. The
// run fails, and names each file that it had to leave behind.
TEST(AppendOnlyDirectory, EachFileLeftBehindIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting the append-only attribute needs root";
  ScratchDir dir;
  write_file(dir / "a.cmake", "set(A   b)\n");
  if (std::system(("chattr +a '" + dir.path.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no append-only attribute on this file system";

  DruxRun run({"format", "-i", "a.cmake"}, dir.path);
  Finished result = run.wait();
  std::vector<std::string> left = temporary_files(dir.path);
  std::system(("chattr -a '" + dir.path.string() + "'").c_str());

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(dir / "a.cmake"), "set(A   b)\n");
  // The new text, and the copy of the old text that could not take its name.
  ASSERT_EQ(left.size(), 2u);
  const std::string not_permitted = ": Operation not permitted (os error 1)\n";
  const std::string failed = "Failed to write a.cmake: cannot create a file in the current directory" + not_permitted;
  const std::string first = "a.cmake: could not remove " + left[0] + not_permitted;
  const std::string second = "a.cmake: could not remove " + left[1] + not_permitted;
  EXPECT_TRUE(result.err == failed + first + second || result.err == failed + second + first) << result.err;
}

// On a file system that cannot refuse to replace by a rename, the saved copy takes
// its name as a second link, and then its temporary name goes. A temporary name
// that cannot be removed then is named, and the run ends with status 1.
TEST(NoReplaceRename, ATemporaryNameThatStaysIsNamed) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  ScratchDir dir;
  write_file(dir / "a.cmake", "set(A   b)\n");
  ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);

  auto run = run_injected(*strace, "renameat2:error=EINVAL:when=1 unlinkat:error=EPERM:when=1",
                          {"format", "-i", "a.cmake"}, dir.path);
  Finished result = run->wait();
  std::vector<std::string> left = temporary_files(dir.path);

  EXPECT_EQ(result.status, 1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with(".drux-")) << left[0];
  EXPECT_EQ(result.err, "a.cmake: could not remove " + left[0] + ": Operation not permitted (os error 1)\n");
  EXPECT_EQ(read_file(dir / "a.cmake"), "set(A b)\n");
}

// A file in a directory whose path is near PATH_MAX: the temporary file beside it
// is made by its name in the open directory, so its longer path never has to fit.
TEST(LongPath, AFileNearThePathLimitIsWritten) {
  ScratchDir dir;
  // 15 names of 255 bytes and one of 245: 4,085 bytes with their slashes.
  std::string relative;
  for (int i = 0; i < 15; ++i) relative += (i == 0 ? "" : "/") + std::string(255, static_cast<char>('a' + i));
  relative += "/" + std::string(245, 'z');
  ASSERT_EQ(relative.size(), 4085u);
  // Made one level at a time from inside, as the whole path is too long for the
  // temporary directory's absolute path.
  std::string make = "cd '" + dir.path.string() + "' && mkdir -p '" + relative + "' && printf 'set(A   b)\\n' > '" +
                     relative + "/x.cmake'";
  ASSERT_EQ(std::system(make.c_str()), 0);

  DruxRun run({"format", "-i", relative + "/x.cmake"}, dir.path);
  Finished result = run.wait();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Walked down name by name: the whole path is too long to open at once.
  int fd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  for (std::size_t start = 0; fd >= 0 && start < relative.size();) {
    std::size_t slash = std::min(relative.find('/', start), relative.size());
    int next = ::openat(fd, relative.substr(start, slash - start).c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    start = slash + 1;
  }
  ASSERT_GE(fd, 0);
  std::vector<std::string> names;
  DIR* listing = ::fdopendir(::dup(fd));
  while (dirent* entry = ::readdir(listing))
    if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
  ::closedir(listing);
  EXPECT_EQ(names, std::vector<std::string>{"x.cmake"});
  char text[64] = {};
  int file = ::openat(fd, "x.cmake", O_RDONLY);
  ssize_t n = ::read(file, text, sizeof text - 1);
  ::close(file);
  ::close(fd);
  EXPECT_EQ(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0), "set(A b)\n");
  std::system(("rm -rf '" + dir.path.string() + "'").c_str());
}

// `scan --write` creating `.druxrc` where none stood never replaces a `.druxrc`
// that another process created meanwhile, even right before the rename (made slow).
TEST(ScanWrite, ADruxrcCreatedMeanwhileIsNotReplaced) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  ScratchDir dir;
  write_file(dir / "f.cmake", "function(f)\n  cmake_parse_arguments(A \"Q\" \"\" \"\" ${ARGN})\nendfunction()\n");
  auto run =
      run_injected(*strace, "rename,renameat,renameat2:delay_enter=1500000", {"scan", "--write", "f.cmake"}, dir.path);
  ASSERT_TRUE(wait_until(*run, [&] { return !temporary_files(dir.path).empty(); }))
      << "the run ended before it made its temporary file";
  // Well after the last look for a .druxrc, well before the rename.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  write_file(dir / ".druxrc", "line_width = 80\n");
  Finished result = run->wait();

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Failed to write .druxrc: changed since it was read\n");
  EXPECT_EQ(read_file(dir / ".druxrc"), "line_width = 80\n");
  EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
}

// A flush of a directory that fails fails its file. Before the first byte of a
// write where the file stands (the flush of the saved copy's name), the file is
// left as it was; after a rename, the file is replaced and the message says the
// change may not be on disk. A file system that cannot flush directories at all
// (EINVAL) is no failure.
TEST(DirectoryFlush, AFailedFlushFailsTheFile) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  const std::string old_text = "set(A     a)\n", new_text = "set(A a)\n";
  struct Case {
    const char* name;
    bool linked;
    const char* error;
    int status;
    const char* message;
    bool written;
  };
  const Case cases[] = {
      {"written where it stands", true, "EIO", 1, "Failed to write h.cmake: Input/output error (os error 5)\n", false},
      {"replaced by a new file", false, "EIO", 1,
       "Failed to write h.cmake: the file was replaced, but the change may not be on disk: Input/output error (os "
       "error 5)\n",
       true},
      {"no flush of directories here", true, "EINVAL", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir / "h.cmake", old_text);
    if (c.linked) {
      ASSERT_EQ(::link((dir / "h.cmake").c_str(), (dir / "h2.cmake").c_str()), 0);
    }
    // The first flush of the directory: of the saved copy's name, or of the rename.
    auto run = run_injected(*strace, std::string("fsync:error=") + c.error + ":when=1", {"format", "-i", "h.cmake"},
                            dir.path, "/dev/null", {dir.path});
    Finished result = run->wait();

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(read_file(dir / "h.cmake"), c.written ? new_text : old_text);
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// A repository can hold a link to a device, and a working tree a FIFO where git
// tracks a file. `--discover git` reads only regular files, without waiting on a
// FIFO's writer or reading a device, and says what it passed over.
TEST(DiscoverGit, OnlyRegularFilesAreRead) {
  if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no git here";
  ScratchDir dir;
  write_file(dir / "CMakeLists.txt", "set(A   b)\n");
  write_file(dir / "f.cmake", "set(F f)\n");
  fs::create_symlink("/dev/zero", dir / "zero.cmake");
  std::string make = "cd '" + dir.path.string() +
                     "' && git init -q && git add -A && git -c user.name=t -c user.email=t@t commit -qm t && "
                     "rm f.cmake && mkfifo f.cmake";
  ASSERT_EQ(std::system(make.c_str()), 0);

  DruxRun run({"format", "--discover", "git", "CMakeLists.txt"}, dir.path);
  Finished result = wait_at_most(run, kBoundedRunTimeout);
  EXPECT_FALSE(result.timed_out) << "the run waited on the FIFO or read the device";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "set(A b)\n");
  EXPECT_EQ(result.err,
            "warning: --discover=git: skipping f.cmake: it is a FIFO, not a regular file\n"
            "warning: --discover=git: skipping zero.cmake: it is a character device, not a regular file\n");
}

// Only drux's own files are flushed: a run never flushes the whole file system,
// which would wait for every other process's unwritten data too.
TEST(Flush, OnlyDruxsOwnFilesAreFlushed) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  ScratchDir dir;
  ScratchDir logs;
  write_file(dir / "a.cmake", "set(A   b)\n");
  write_file(dir / "b.cmake", "set(B   c)\n");
  std::vector<std::string> args = {"-qq", "-f", "-o", (logs / "trace").string(), "-e", "trace=sync,syncfs,fsync"};
  for (const std::string& arg : {std::string("-E"), kNoLeakCheck, std::string("--"), std::string(DRUX_BINARY)})
    args.push_back(arg);
  for (const char* arg : {"format", "-i", "a.cmake", "b.cmake"}) args.push_back(arg);
  DruxRun run(args, dir.path, DruxRun::Options{.binary = *strace});
  Finished result = run.wait();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir / "a.cmake"), "set(A b)\n");
  std::string trace = read_file(logs / "trace");
  EXPECT_FALSE(std::regex_search(trace, std::regex(R"((^|\s)(sync|syncfs)\()"))) << trace;
  EXPECT_TRUE(std::regex_search(trace, std::regex(R"((^|\s)fsync\()"))) << trace;
}

}  // namespace
