#pragma once
// Shared by the tests that run drux under faults injected at chosen system calls
// (by strace) and on small file systems mounted from images: finding strace,
// running drux under it, stopping it at a call, and making the file systems.

#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "drux_run.hpp"

namespace drux::testing {

/// The strace program, when one can be found.
inline std::optional<std::string> strace_program() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"})
    if (::access(path, X_OK) == 0) return std::string(path);
  return std::nullopt;
}

/// The leak checker of a sanitizer build cannot work under strace; without it the
/// run is checked for everything else still.
inline const std::string kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

/// A run of drux under strace with `injection` (strace's `-e inject=` value, or
/// several separated by spaces), its trace written to `log`. With `only`, the
/// injection counts and hits only the calls on those paths (strace's `-P`, which
/// also takes a descriptor opened from one). `options` say how drux is run: its
/// binary, and the user that runs it.
inline std::unique_ptr<DruxRun> run_injected(const std::string& strace, const std::string& injection,
                                             const std::vector<std::string>& args, const fs::path& cwd,
                                             const fs::path& log = "/dev/null", const std::vector<fs::path>& only = {},
                                             DruxRun::Options options = {}) {
  std::vector<std::string> all = {"-qq", "-f", "-o", log.string(), "-E", kNoLeakCheck};
  std::istringstream injections(injection);
  for (std::string one; injections >> one;) {
    all.push_back("-e");
    all.push_back("inject=" + one);
  }
  for (const fs::path& path : only) {
    all.push_back("-P");
    all.push_back(path.string());
  }
  all.push_back("--");
  all.push_back(options.binary);
  all.insert(all.end(), args.begin(), args.end());
  options.binary = strace;
  return std::make_unique<DruxRun>(all, cwd, options);
}

/// The lines that strace writes for a plain run of drux (`args`, in `cwd`), tracing
/// `calls` (strace's `-e trace=` value) on `paths` only (strace's `-P`, which also
/// takes the calls on a descriptor opened from one of them). A fault case learns
/// from it at which call of a kind its fault belongs, whatever else the run does.
inline std::vector<std::string> trace_of(const std::string& strace, const std::string& calls,
                                         const std::vector<fs::path>& paths, const std::vector<std::string>& args,
                                         const fs::path& cwd) {
  ScratchDir logs;
  std::vector<std::string> all = {"-qq", "-o", (logs / "trace").string(), "-e", "trace=" + calls};
  for (const fs::path& path : paths) {
    all.push_back("-P");
    all.push_back(path.string());
  }
  for (const std::string& arg : {std::string("-E"), kNoLeakCheck, std::string("--"), std::string(DRUX_BINARY)})
    all.push_back(arg);
  all.insert(all.end(), args.begin(), args.end());
  DruxRun run(all, cwd, DruxRun::Options{.binary = strace});
  run.wait();
  std::vector<std::string> lines;
  std::istringstream trace(read_file(logs / "trace"));
  for (std::string line; std::getline(trace, line);) lines.push_back(line);
  return lines;
}

/// How many of `lines` before the first that holds `until` start with `call` and
/// "(": the number of the last such call before it, for strace's `when=`.
inline int calls_before(const std::vector<std::string>& lines, const std::string& call, const std::string& until) {
  int count = 0;
  for (const std::string& line : lines) {
    if (line.find(until) != std::string::npos) return count;
    if (line.starts_with(call + "(")) ++count;
  }
  return -1;
}

/// The drux process that strace runs for `run`, once it has started (strace forks
/// short-lived children of its own first); -1 when none does within the run
/// timeout.
inline pid_t traced_process(const DruxRun& run) {
  auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  std::string children = "/proc/" + std::to_string(run.pid()) + "/task/" + std::to_string(run.pid()) + "/children";
  const fs::path binary = fs::canonical(DRUX_BINARY);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream list(children);
    for (pid_t pid; list >> pid;) {
      std::error_code ignored;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored) == binary) return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

/// True when the process that strace traces, logging to `log`, has stopped `stops`
/// times by SIGSTOP.
inline bool stopped(const fs::path& log, int stops) {
  std::string text = read_file(log);
  int count = 0;
  for (std::size_t at = 0; (at = text.find("--- stopped by SIGSTOP ---", at)) != std::string::npos; ++at) ++count;
  return count == stops;
}

/// True when files in `dir` can carry user extended attributes.
inline bool user_attributes_kept(const fs::path& dir) {
  fs::path probe = dir / "attribute-probe";
  write_file(probe, "");
  bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  fs::remove(probe);
  return kept;
}

/// Free bytes of the file system that holds `dir`.
inline std::uint64_t free_bytes(const fs::path& dir) {
  struct statvfs disk {};
  ::statvfs(dir.c_str(), &disk);
  return std::uint64_t{disk.f_bfree} * disk.f_frsize;
}

/// Fills the file system of `dir` with a file `filler` until at most `leave` bytes
/// are free (the file's own bookkeeping blocks make it a little less).
inline void fill_leaving(const fs::path& dir, std::uint64_t leave) {
  std::uint64_t free = free_bytes(dir);
  if (free > leave) write_file(dir / "filler", std::string(free - leave, 'x'));
}

/// Sleeps until just after the next second of the system clock begins, so that what
/// follows soon after happens within one second. (The file system's clock may lag
/// the system's by a tick.)
inline void sleep_into_next_second() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  std::this_thread::sleep_for(std::chrono::seconds(1) - now % std::chrono::seconds(1) + std::chrono::milliseconds(20));
}

/// Mounts a fresh file system of `kib` KiB made by `mkfs` (a command that takes the
/// image last) on `dir`. Empty when it is mounted, else why it could not be.
inline std::string mount_image(ScratchDir& dir, const ScratchDir& images, int kib, const std::string& mkfs) {
  if (::geteuid() != 0) return "mounting a file system needs root";
  fs::path image = images / "fs.img";
  std::string make = "truncate -s " + std::to_string(kib) + "K '" + image.string() + "' && " + mkfs + " '" +
                     image.string() + "' >/dev/null 2>&1 && mount -o loop '" + image.string() + "' '" +
                     dir.path.string() + "' 2>/dev/null";
  if (std::system(make.c_str()) != 0) return "cannot mount an image on a loop device here (" + mkfs + ", losetup)";
  dir.mounted = true;
  return "";
}

/// Mounts a fresh ext2 file system of `kib` KiB on `dir`: a file system without
/// fallocate. Empty when it is mounted, else why it could not be.
inline std::string mount_ext2(ScratchDir& dir, const ScratchDir& images, int kib) {
  return mount_image(dir, images, kib, "mkfs.ext2 -q -b 1024 -m 0");
}

/// A CMake file of `lines` commands inside an `if` block, and its formatted text,
/// which grows by the block's indentation of each command.
struct GrowingText {
  std::string old_text;
  std::string new_text;
};
inline GrowingText growing_text(int lines) {
  GrowingText text{"if(A)\n", "if (A)\n"};
  for (int i = 0; i < lines; ++i) {
    std::string command = "set(B c" + std::to_string(i % 10) + ")\n";
    text.old_text += command;
    text.new_text += "    " + command;
  }
  text.old_text += "endif()\n";
  text.new_text += "endif ()\n";
  return text;
}

}  // namespace drux::testing
