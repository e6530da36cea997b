// Runs the built drux binary where a write in place was cut off or is under way:
// the saved copy of the old text is whole or absent, is found from every name of
// the file, with or without a mark on the file, and holds later writes back; a
// `.drux-saved` that drux did not make for the file, or a mark that names anything
// else, is never taken for its old text; a run in progress is not reported as cut
// off.
//
// Cases that need root, strace or user extended attributes are skipped with the
// reason where they are missing.

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drux_run.hpp"
#include "fault_injection.hpp"

namespace fs = std::filesystem;

namespace {

using namespace drux::testing;

// A kill at any moment before the file's first byte changes leaves the file as it
// was. A copy by the name `{file}.drux-saved` is always whole: a kill while it is
// made leaves at most an unfinished `.drux-XXXXXX`. While a saved copy stands, a
// later run leaves the file alone and says why; a run that only reads it warns.
TEST(SavedCopy, IsWholeOrAbsentAndHoldsLaterWritesBack) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  const GrowingText text = growing_text(33000);
  const std::string saved_message =
      "a.cmake.drux-saved holds its old text from a run that was cut off; restore or delete it\n";
  struct Case {
    const char* name;
    const char* injection;
    bool saved;
  };
  const Case cases[] = {
      {"killed while the old text is copied", "copy_file_range:signal=KILL:when=1", false},
      {"killed while the room is reserved", "fallocate:signal=KILL:when=1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir / "a.cmake", text.old_text);
    ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);

    auto killed = run_injected(*strace, c.injection, {"format", "-i", "a.cmake"}, dir.path);
    killed->wait();
    EXPECT_TRUE(read_file(dir / "a.cmake") == text.old_text);
    EXPECT_EQ(fs::exists(dir / "a.cmake.drux-saved"), c.saved);
    if (!c.saved) {
      // An unfinished temporary file, safe to delete.
      for (const std::string& name : temporary_files(dir.path)) {
        EXPECT_TRUE(name.starts_with(".drux-")) << name;
        fs::remove(dir / name);
      }
      continue;
    }
    EXPECT_TRUE(read_file(dir / "a.cmake.drux-saved") == text.old_text);

    DruxRun write({"format", "-i", "a.cmake"}, dir.path);
    Finished written = write.wait();
    EXPECT_EQ(written.status, 1);
    EXPECT_EQ(written.err, "Failed to write a.cmake: " + saved_message);
    EXPECT_TRUE(read_file(dir / "a.cmake") == text.old_text);

    DruxRun print({"format", "a.cmake"}, dir.path);
    Finished printed = print.wait();
    EXPECT_EQ(printed.status, 0);
    EXPECT_TRUE(printed.out == text.new_text);
    EXPECT_EQ(printed.err, "warning: a.cmake: " + saved_message);

    // With the saved copy deleted, the file is written again.
    fs::remove(dir / "a.cmake.drux-saved");
    DruxRun again({"format", "-i", "a.cmake"}, dir.path);
    Finished rewritten = again.wait();
    EXPECT_EQ(rewritten.status, 0) << rewritten.err;
    EXPECT_TRUE(read_file(dir / "a.cmake") == text.new_text);
    EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
  }
}

// A hard-linked file torn by a kill is marked with where its saved copy stands, so
// the copy is found from the file's other names too: a write through another name
// refuses, a read through it warns, both naming the copy. That holds for a file of
// another user too, which a root run writes where it stands and whose copy it gives
// to that user. Once the directory of the copy has moved, the path in the mark
// leads nowhere, and the copy is found beside the name in use. Once the copy is
// deleted (the file restored), the mark left behind counts for nothing, and the
// next write removes it.
TEST(SavedCopy, IsFoundFromEveryNameOfTheFile) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  struct Case {
    const char* name;
    bool another_owner;
    bool moved;
  };
  const Case cases[] = {{"a file of the user running drux", false, false},
                        {"a file of another user", true, false},
                        {"the directory of the copy moved", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.another_owner && ::geteuid() != 0) {
      std::cout << "skipped: giving a file to another user needs root\n";
      continue;
    }
    ScratchDir dir;
    if (!user_attributes_kept(dir.path)) GTEST_SKIP() << "no user extended attributes in " << dir.path;
    fs::create_directory(dir / "d1");
    fs::create_directory(dir / "d2");
    const std::string old_text = "set(A     a)\nset(B     b)\nset(C     c)\nfoo(a    b)\n";
    write_file(dir / "d1/a.cmake", old_text);
    ASSERT_EQ(::link((dir / "d1/a.cmake").c_str(), (dir / "d2/b.cmake").c_str()), 0);
    uid_t owner = c.another_owner ? kNobody : ::geteuid();
    ASSERT_EQ(::chown((dir / "d1/a.cmake").c_str(), owner, static_cast<gid_t>(-1)), 0);

    // The new text is shorter: the cut to its size comes after its bytes.
    auto killed = run_injected(*strace, "ftruncate:signal=KILL:when=1", {"format", "-i", "d1/a.cmake"}, dir.path);
    killed->wait();
    const std::string home = c.moved ? "moved" : "d1";
    if (c.moved) fs::rename(dir / "d1", dir / home);
    const std::string file = home + "/a.cmake", copy = file + ".drux-saved";
    ASSERT_EQ(read_file(dir / copy), old_text);
    EXPECT_EQ(status_of(dir / copy).st_uid, owner);
    const std::string torn = read_file(dir / "d2/b.cmake");
    ASSERT_NE(torn, old_text);
    const std::string saved_message = " holds its old text from a run that was cut off; restore or delete it\n";

    std::vector<std::pair<std::string, std::string>> names = {{file, copy + saved_message}};
    if (!c.moved)
      names.emplace_back("d2/b.cmake", (fs::canonical(dir / home) / "a.cmake.drux-saved").string() + saved_message);
    for (const auto& [name, message] : names) {
      DruxRun write({"format", "-i", name}, dir.path);
      Finished written = write.wait();
      EXPECT_EQ(written.status, 1);
      EXPECT_EQ(written.err, "Failed to write " + name + ": " + message);
      EXPECT_EQ(read_file(dir / name), torn);
      DruxRun print({"format", name}, dir.path);
      Finished printed = print.wait();
      EXPECT_EQ(printed.status, 0);
      EXPECT_EQ(printed.err, "warning: " + name + ": " + message);
    }

    // Restored as the README says (written over where it stands, so its links
    // stay), the copy deleted, then written.
    write_file(dir / "d2/b.cmake", read_file(dir / copy));
    fs::remove(dir / copy);
    DruxRun again({"format", "-i", "d2/b.cmake"}, dir.path);
    Finished rewritten = again.wait();
    EXPECT_EQ(rewritten.status, 0) << rewritten.err;
    EXPECT_EQ(read_file(dir / file), "set(A a)\nset(B b)\nset(C c)\nfoo(a b)\n");
    EXPECT_LT(::getxattr((dir / file).c_str(), "user.drux.saved", nullptr, 0), 0) << "the mark stayed";
    EXPECT_EQ(temporary_files(dir / home), std::vector<std::string>{});
    EXPECT_EQ(temporary_files(dir / "d2"), std::vector<std::string>{});
  }
}

// Where the file system keeps no user attributes (ramfs), no mark is made, and the
// copy beside the name that was written is drux's own when it is a regular file
// with one link of the file's owner or of the user running drux: a root run gives
// its copy to the file's owner, and a run that may not keeps it as its own. Either
// way the next write is refused, and a read warns.
TEST(SavedCopy, WithoutMarksTheCopyBesideTheFileIsFound) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a ramfs and acting as another user need root";
  struct Case {
    const char* name;
    bool run_as_nobody;
  };
  const Case cases[] = {{"a file of another user, written by root", false},
                        {"a file of root, written by another user", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ScratchDir bin;
    if (::mount("ramfs", dir.path.c_str(), "ramfs", 0, nullptr) != 0) GTEST_SKIP() << "cannot mount a ramfs here";
    dir.mounted = true;
    ASSERT_FALSE(user_attributes_kept(dir.path));
    ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
    const std::string old_text = "set(A     a)\nset(B     b)\nset(C     c)\nfoo(a    b)\n";
    write_file(dir / "a.cmake", old_text);
    // nobody's file, hard-linked; or root's file that anyone may write, which a run
    // of nobody cannot give back its owner by a new file.
    if (c.run_as_nobody) {
      ASSERT_EQ(::chmod((dir / "a.cmake").c_str(), 0666), 0);
    } else {
      ASSERT_EQ(::chown((dir / "a.cmake").c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);
    }
    DruxRun::Options as{.as_nobody = c.run_as_nobody, .binary = copy_binary_for_nobody(DRUX_BINARY, bin.path)};

    auto killed = run_injected(*strace, "ftruncate:signal=KILL:when=1", {"format", "-i", "a.cmake"}, dir.path,
                               "/dev/null", {}, as);
    killed->wait();
    ASSERT_EQ(read_file(dir / "a.cmake.drux-saved"), old_text);
    EXPECT_EQ(status_of(dir / "a.cmake.drux-saved").st_uid, kNobody);
    const std::string torn = read_file(dir / "a.cmake");
    ASSERT_NE(torn, old_text);
    const std::string message =
        "a.cmake.drux-saved holds its old text from a run that was cut off; restore or "
        "delete it\n";

    DruxRun write({"format", "-i", "a.cmake"}, dir.path, as);
    Finished written = write.wait();
    EXPECT_EQ(written.status, 1);
    EXPECT_EQ(written.err, "Failed to write a.cmake: " + message);
    EXPECT_EQ(read_file(dir / "a.cmake"), torn);
    DruxRun print({"format", "a.cmake"}, dir.path, as);
    Finished printed = print.wait();
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.err, "warning: a.cmake: " + message);
  }
}

// A `{name}.drux-saved` that drux did not make for the file (anyone may put one
// beside a file in a shared directory) is never called its old text: a read says
// nothing, a replacement by a new file goes ahead and leaves it, and a write where
// the file stands, which needs that name, is refused with a word on it.
TEST(SavedCopy, OneThatDruxDidNotMakeIsNotTakenForItsOwn) {
  ScratchDir dir;
  if (!user_attributes_kept(dir.path)) GTEST_SKIP() << "no user extended attributes in " << dir.path;
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "written where it stands" : "replaced by a new file");
    fs::remove_all(dir / "sub");
    fs::create_directory(dir / "sub");
    write_file(dir / "sub/mine.cmake", "set(A   b)\n");
    if (linked) {
      ASSERT_EQ(::link((dir / "sub/mine.cmake").c_str(), (dir / "sub/twin.cmake").c_str()), 0);
    }
    write_file(dir / "sub/mine.cmake.drux-saved", "planted\n");

    DruxRun print({"format", "sub/mine.cmake"}, dir.path);
    Finished printed = print.wait();
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.err, "");
    DruxRun write({"format", "-i", "sub/mine.cmake"}, dir.path);
    Finished written = write.wait();
    if (linked) {
      EXPECT_EQ(written.status, 1);
      EXPECT_EQ(written.err,
                "sub/mine.cmake: sub/mine.cmake.drux-saved exists and was not made by drux; move it away\n");
      EXPECT_EQ(read_file(dir / "sub/mine.cmake"), "set(A   b)\n");
    } else {
      EXPECT_EQ(written.status, 0) << written.err;
      EXPECT_EQ(written.err, "");
      EXPECT_EQ(read_file(dir / "sub/mine.cmake"), "set(A b)\n");
    }
    EXPECT_EQ(read_file(dir / "sub/mine.cmake.drux-saved"), "planted\n");
    EXPECT_EQ(temporary_files(dir / "sub"), std::vector<std::string>{"mine.cmake.drux-saved"});
  }
}

// Anyone who may write a file may write its mark too. A mark names the file's
// saved copy only where that copy stands beside a name of this very file: a mark
// that names another file, or the copy of another file, is never taken for the
// file's own, and the file is written.
TEST(SavedCopy, AMarkNamesOnlyACopyBesideTheFile) {
  ScratchDir dir;
  if (!user_attributes_kept(dir.path)) GTEST_SKIP() << "no user extended attributes in " << dir.path;
  for (const char* named : {"victim", "other.cmake.drux-saved"}) {
    SCOPED_TRACE(std::string("the mark names ") + named);
    fs::remove_all(dir / "sub");
    fs::create_directory(dir / "sub");
    const fs::path file = dir / "sub/shared.cmake";
    write_file(file, "set(A   b)\n");
    ASSERT_EQ(::link(file.c_str(), (dir / "sub/twin.cmake").c_str()), 0);
    write_file(dir / "sub/victim", "secret\n");
    write_file(dir / "sub/other.cmake", "set(O o)\n");
    write_file(dir / "sub/other.cmake.drux-saved", "set(O   o)\n");
    struct stat target = status_of(dir / "sub" / named);
    std::string mark = std::to_string(target.st_dev) + ":" + std::to_string(target.st_ino) + " " +
                       fs::canonical(dir / "sub" / named).string();
    ASSERT_EQ(::setxattr(file.c_str(), "user.drux.saved", mark.data(), mark.size(), 0), 0);

    DruxRun print({"format", "sub/shared.cmake"}, dir.path);
    Finished printed = print.wait();
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.err, "");
    DruxRun write({"format", "-i", "sub/shared.cmake"}, dir.path);
    Finished written = write.wait();
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(read_file(file), "set(A b)\n");
    EXPECT_EQ(read_file(dir / "sub/victim"), "secret\n");
    EXPECT_EQ(read_file(dir / "sub/other.cmake.drux-saved"), "set(O   o)\n");
  }
}

// While one run writes a file where it stands (its first write made slow), its
// saved copy stands beside the file, and that copy is no leftover of a run that
// was cut off. Another run looks for a saved copy only under the file's lock: a
// write reports the file as locked, and a read says it was read while another
// process held the lock.
TEST(SavedCopy, ARunInProgressIsNotReportedAsCutOff) {
  auto strace = strace_program();
  if (!strace) GTEST_SKIP() << "no strace here";
  ScratchDir dir;
  const GrowingText text = growing_text(1000);
  write_file(dir / "a.cmake", text.old_text);
  ASSERT_EQ(::link((dir / "a.cmake").c_str(), (dir / "b.cmake").c_str()), 0);

  // Longer than another run waits for a lock in all.
  auto writing = run_injected(*strace, "pwrite64:delay_enter=6000000:when=1", {"format", "-i", "a.cmake"}, dir.path);
  ASSERT_TRUE(wait_until(*writing, [&] { return fs::exists(dir / "a.cmake.drux-saved"); }))
      << "the run ended before it saved the old text";
  DruxRun write({"format", "-i", "a.cmake"}, dir.path);
  DruxRun read({"format", "a.cmake"}, dir.path);
  Finished written = write.wait();
  Finished printed = read.wait();
  Finished first = writing->wait();

  EXPECT_EQ(written.status, 1);
  EXPECT_EQ(written.err, "a.cmake: locked by another process\n");
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.err, "a.cmake: read while another process held a lock on it; the text may be incomplete\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(read_file(dir / "a.cmake") == text.new_text);
  EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
}

// A file whose name leaves no room for the suffix of its saved copy cannot be
// written where it stands, as a directory that cannot take the copy.
TEST(SavedCopy, ANameTooLongForTheSavedCopyIsRefused) {
  ScratchDir dir;
  const std::string name = std::string(240, 'n') + ".cmake";  // 246 bytes, 257 with ".drux-saved"
  write_file(dir / name, "set(A   b)\n");
  ASSERT_EQ(::link((dir / name).c_str(), (dir / "twin.cmake").c_str()), 0);

  DruxRun run({"format", "-i", name}, dir.path);
  Finished result = run.wait();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Failed to write " + name +
                            ": cannot create a file in the current directory: File name too long (os error 36)\n");
  EXPECT_EQ(read_file(dir / name), "set(A   b)\n");
  EXPECT_EQ(temporary_files(dir.path), std::vector<std::string>{});
}

}  // namespace
