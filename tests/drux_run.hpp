#pragma once
// Runs of the built drux binary for the tests that put it under faults: in the
// background, with its output in files, bounded in time, beside helpers that make
// the files and the conditions of a case.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "case_folders.hpp"
#include "nobody.hpp"

namespace drux::testing {

namespace fs = std::filesystem;

inline constexpr auto kRunTimeout = std::chrono::seconds(300);

inline void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

/// The names in `dir` of the files that drux makes beside the files it writes:
/// temporary files `.drux-XXXXXX` and saved old texts `{file}.drux-saved`.
inline std::vector<std::string> temporary_files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(".drux-") || name.ends_with(".drux-saved")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// `count` commands "set(A<i>   b c)", each formatted as "set(A<i> b c)".
inline std::string unformatted_sets(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "set(A" + std::to_string(i) + "   b c)\n";
  return text;
}
inline std::string formatted_sets(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "set(A" + std::to_string(i) + " b c)\n";
  return text;
}

/// A fresh directory, removed with everything in it (and unmounted first, when a
/// file system was mounted on it) when the case ends.
struct ScratchDir {
  fs::path path;
  bool mounted = false;

  explicit ScratchDir(const fs::path& base = fs::temp_directory_path()) {
    std::string pattern = (base / "drux-safety-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path operator/(const std::string& name) const { return path / name; }
};

struct Finished {
  bool timed_out = false;
  /// The exit status, or -1 when a signal ended the run.
  int status = -1;
  /// The signal that ended the run, or 0.
  int signal = 0;
  std::string out;
  std::string err;
};

/// One run of drux in the background. Its output goes to files outside its
/// working directory, so that nothing has to drain a pipe while the test waits.
class DruxRun {
 public:
  struct Options {
    int stdin_fd = -1;
    bool as_nobody = false;
    std::string binary = DRUX_BINARY;
  };

  DruxRun(const std::vector<std::string>& args, const fs::path& cwd) : DruxRun(args, cwd, Options{}) {}
  DruxRun(const std::vector<std::string>& args, const fs::path& cwd, const Options& options) {
    out_ = logs_.path / "stdout";
    err_ = logs_.path / "stderr";
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The run starts with the default action for every signal a case sends,
    // whatever the test process inherited (a background job ignores SIGINT).
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) ::signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = options.stdin_fd >= 0 ? options.stdin_fd : ::open("/dev/null", O_RDONLY);
    int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    // Nothing else of the test's: a pipe's write end held here would never let
    // its reader see the end.
    ::close_range(3, ~0u, 0);
    if (options.as_nobody && !become_nobody()) ::_exit(126);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    std::string program = options.binary;
    argv.push_back(program.data());
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  DruxRun(const DruxRun&) = delete;
  DruxRun& operator=(const DruxRun&) = delete;
  ~DruxRun() {
    if (!done_) wait();
  }

  pid_t pid() const { return pid_; }

  /// Waits for the run to end; kills it when it outlasts the timeout.
  Finished wait() {
    Finished result;
    auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    int wstatus = 0;
    for (;;) {
      pid_t ended = ::waitpid(pid_, &wstatus, WNOHANG);
      if (ended == pid_ || (ended < 0 && errno != EINTR)) break;
      if (std::chrono::steady_clock::now() > deadline) {
        result.timed_out = true;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &wstatus, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done_ = true;
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
    result.out = read_file(out_);
    result.err = read_file(err_);
    return result;
  }

 private:
  ScratchDir logs_;
  fs::path out_, err_;
  pid_t pid_ = -1;
  bool done_ = false;
};

/// Waits until `ready` holds, checking it as fast as it can; false when it never
/// does within the run timeout or `run` ends first.
template <typename Condition>
inline bool wait_until(const DruxRun& run, Condition ready) {
  auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Looks whether the run has ended without collecting its status.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(run.pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
      return ready();
  }
  return true;
}

/// Opens the FIFO `path` for writing once a reader has opened it; -1 when none
/// does within the run timeout.
inline int open_fifo_writer(const fs::path& path) {
  auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  for (;;) {
    // Without a reader, a non-blocking open fails with ENXIO instead of waiting.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, 0);
      return fd;
    }
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

inline void write_and_close(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

inline struct stat status_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

inline bool same_status(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

/// Sets the modification time of `path` a day back, so that any later write shows.
inline void age(const fs::path& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
}

// The cases below bound their own runs more tightly: their fault is a run that
// waits without end.
inline constexpr auto kBoundedRunTimeout = std::chrono::seconds(20);

/// Waits for `run` at most `limit`; kills it when it outlasts that.
inline Finished wait_at_most(DruxRun& run, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Looks whether the run has ended without collecting its status.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(run.pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
      return run.wait();
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(run.pid(), SIGKILL);
      Finished result = run.wait();
      result.timed_out = true;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

/// A child process that holds a lock (`LOCK_SH` or `LOCK_EX`) on a file until the
/// object goes, which kills it.
class LockHolder {
 public:
  LockHolder(const fs::path& path, int operation) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      int fd = ::open(path.c_str(), O_RDONLY);
      char byte = 'x';
      if (fd < 0 || ::flock(fd, operation) != 0 || ::write(ready[1], &byte, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    // One byte once the lock is held; the end of the pipe when the child failed.
    char byte;
    ssize_t n;
    do {
      n = ::read(ready[0], &byte, 1);
    } while (n < 0 && errno == EINTR);
    held_ = n == 1;
    ::close(ready[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

/// A large file and its formatted text, cheap to format even in a sanitizer build:
/// long comment lines, few tokens in all, and the text changes all through. When it
/// `grows`, the lines stand inside an `if` block and each gains the block's
/// indentation; otherwise each stands indented at the top level and loses that,
/// after a first line that is formatted already (the indentation before the first
/// token of a file is kept as it stands).
struct LargeText {
  std::string old_text;
  std::string new_text;
};
inline LargeText large_text(std::size_t bytes, bool grows) {
  const std::string comment = "# " + std::string(8000, 'x') + "\n";
  LargeText large{"set(A b)\n", "set(A b)\n"};
  if (grows) {
    large.old_text = "if(A)\n";
    large.new_text = "if (A)\n";
  }
  while (large.old_text.size() < bytes) {
    large.old_text += (grows ? "" : "    ") + comment;
    large.new_text += (grows ? "    " : "") + comment;
  }
  if (grows) {
    large.old_text += "endif()\n";
    large.new_text += "endif ()\n";
  }
  return large;
}

/// Writes `text` to big.cmake in `dir`, with a second name twin.cmake, so that it is
/// written where it stands, and ages it so that a write shows in its times.
inline void write_hard_linked(const ScratchDir& dir, const std::string& text) {
  write_file(dir / "big.cmake", text);
  ASSERT_EQ(::link((dir / "big.cmake").c_str(), (dir / "twin.cmake").c_str()), 0);
  age(dir / "big.cmake");
}

/// `count` files "f<i>.cmake" in `dir`, each `text`; returns the arguments of a
/// `format -i` run over them.
inline std::vector<std::string> many_files(const ScratchDir& dir, int count, const std::string& text) {
  std::vector<std::string> args = {"format", "-i"};
  for (int i = 0; i < count; ++i) {
    std::string name = "f" + std::to_string(i) + ".cmake";
    write_file(dir / name, text);
    args.push_back(name);
  }
  return args;
}

/// True when `run` ends within `limit`; its status is left to collect.
inline bool ends_within(const DruxRun& run, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(run.pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace drux::testing
