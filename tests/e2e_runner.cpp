// Runs the built drux binary on each case folder under tests/e2e and compares its
// standard output, standard error and exit status exactly.
//
// A case is a folder holding a file `args` (one argument a line). Optional files:
//   in/      copied into a fresh working directory, where drux runs
//   setup    a shell script run in that directory first (git init, chmod, ...)
//   cwd      a folder of the working directory (one line, such as "sub/dir") where
//            drux runs instead; paths in out/ and verify stay relative to the
//            working directory
//   env      KEY=VALUE lines added to the environment ("KEY=" clears KEY); "{work}"
//            in a value stands for the working directory
//   unprivileged   when the runner is root, drux runs as the user nobody, which
//            owns the working directory, so that permissions are enforced. Such a
//            case runs a copy of the binary from a directory that nobody can reach,
//            since the build tree may lie where nobody cannot enter (under /root)
//   stdout, stderr, status   the expected output (absent: empty, empty, 0)
//   out/     files that must stand in the working directory afterwards, byte for byte
//   verify   a shell script run in the working directory afterwards; it must succeed
//
// Each case is the test EndToEnd.<folder>, its path below tests/e2e (EndToEnd.cli/help).
// With DRUX_UPDATE_EXPECTED=1, the stdout, stderr, status and out/ files of the
// cases are rewritten with what drux produced instead of being compared (see
// case_folders.hpp).

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_folders.hpp"
#include "nobody.hpp"

namespace fs = std::filesystem;

namespace {

using drux::testing::become_nobody;
using drux::testing::expect_file;
using drux::testing::kNobody;
using drux::testing::read_file;

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
};

/// Writes "e2e runner: {what}: {strerror(errno)}" to standard error and ends the
/// child with `status`, so that a run that never reached drux says why.
[[noreturn]] void die_in_child(const char* what, int status) {
  const char* reason = strerror(errno);
  const char* parts[] = {"e2e runner: ", what, ": ", reason, "\n"};
  for (const char* part : parts) {
    if (write(2, part, strlen(part)) < 0) break;
  }
  _exit(status);
}

/// True when the user nobody may enter and write in `dir`, checked as that user.
bool usable_by_nobody(const fs::path& dir) {
  pid_t pid = fork();
  if (pid == 0) _exit(become_nobody() && access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : 1);
  int wstatus = 0;
  return pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

/// Where the working directory and the binary of an unprivileged case go: the
/// usual temporary directory (TMPDIR) when nobody can use it, else /tmp.
fs::path unprivileged_base() {
  fs::path base = fs::temp_directory_path();
  return usable_by_nobody(base) ? base : fs::path("/tmp");
}

/// A fresh directory, removed with everything in it when the case ends, however
/// it ends. `path` is empty when the directory could not be made.
struct ScratchDir {
  fs::path path;

  ScratchDir(const fs::path& base, const std::string& prefix) {
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    if (path.empty()) return;
    // A case may leave directories without write or search permission.
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path, ignored);
  }
};

/// The binary to run: for an unprivileged case a copy in `bin_dir` (see nobody.hpp).
std::string prepare_binary(const fs::path& bin_dir) {
  return bin_dir.empty() ? DRUX_BINARY : drux::testing::copy_binary_for_nobody(DRUX_BINARY, bin_dir);
}

RunResult run(const std::string& binary, const std::vector<std::string>& args, const fs::path& cwd,
              const std::map<std::string, std::string>& env_changes, bool unprivileged) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    if (unprivileged && !become_nobody()) die_in_child("cannot switch to the user nobody", 126);
    if (chdir(cwd.c_str()) != 0) die_in_child("cannot enter the working directory", 127);
    for (const auto& [key, value] : env_changes) {
      if (value.empty())
        unsetenv(key.c_str());
      else
        setenv(key.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    std::string program = binary;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    die_in_child("cannot run the drux binary", 127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

/// Runs a case's shell script in the working directory; returns its status and output.
int run_script(const fs::path& script, const fs::path& work, std::string& output) {
  std::string command = "cd '" + work.string() + "' && sh '" + script.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  return pclose(pipe);
}

std::vector<std::string> find_cases() {
  std::vector<std::string> cases;
  fs::path root = DRUX_E2E_DIR;
  if (!fs::exists(root)) return cases;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().filename() == "args" && entry.path().parent_path().filename() != "in")
      cases.push_back(fs::relative(entry.path().parent_path(), root).string());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

/// The first configuration file that stands in a directory above `work`: every
/// `.druxrc`, and a `pyproject.toml` that mentions drux. drux names the nearest one
/// in a warning when it uses its defaults, so no case could match its expected
/// output. Empty when there is none.
std::string configuration_above(const fs::path& work) {
  // drux goes up by "..", which leads to the parent of the real path.
  std::error_code error;
  fs::path real = fs::canonical(work, error);
  if (error) return "(the real path of " + work.string() + ": " + error.message() + ")";
  for (fs::path dir = real.parent_path();; dir = dir.parent_path()) {
    if (fs::exists(fs::symlink_status(dir / ".druxrc", error))) return (dir / ".druxrc").string();
    if (fs::is_regular_file(dir / "pyproject.toml", error) &&
        read_file(dir / "pyproject.toml").find("drux") != std::string::npos)
      return (dir / "pyproject.toml").string();
    if (dir == dir.parent_path()) return {};
  }
}

/// Runs the case in `dir` and compares what drux did with what the case expects.
void run_case(const fs::path& dir) {
  bool unprivileged = fs::exists(dir / "unprivileged") && geteuid() == 0;
  fs::path base = unprivileged ? unprivileged_base() : fs::temp_directory_path();
  ScratchDir work_dir(base, "drux-e2e");
  ASSERT_FALSE(work_dir.path.empty()) << "mkdtemp failed in " << base.string();
  const fs::path& work = work_dir.path;
  std::string above = configuration_above(work);
  ASSERT_EQ(above, "") << "a configuration file stands above the working directory, and drux would name it; run "
                          "the tests with TMPDIR set to a directory with none above it";
  std::optional<ScratchDir> bin_dir;
  if (unprivileged) {
    bin_dir.emplace(base, "drux-e2e-bin");
    ASSERT_FALSE(bin_dir->path.empty()) << "mkdtemp failed in " << base.string();
  }
  std::string binary = prepare_binary(bin_dir ? bin_dir->path : fs::path());
  if (fs::exists(dir / "in")) fs::copy(dir / "in", work, fs::copy_options::recursive);
  if (unprivileged) {
    for (const auto& entry : fs::recursive_directory_iterator(work))
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(work.c_str(), kNobody, kNobody), 0);
  }
  if (fs::exists(dir / "setup")) {
    std::string output;
    ASSERT_EQ(run_script(dir / "setup", work, output), 0) << "setup failed:\n" << output;
  }
  std::map<std::string, std::string> env;
  if (fs::exists(dir / "env")) {
    for (const auto& line : read_lines(dir / "env")) {
      auto eq = line.find('=');
      if (eq != std::string::npos) env[line.substr(0, eq)] = replace_all(line.substr(eq + 1), "{work}", work.string());
    }
  }
  // An inherited TMPDIR may be one that nobody cannot use.
  if (unprivileged) env.emplace("TMPDIR", base.string());
  fs::path cwd = work;
  if (fs::exists(dir / "cwd")) cwd /= read_lines(dir / "cwd").at(0);
  RunResult result = run(binary, read_lines(dir / "args"), cwd, env, unprivileged);
  expect_file(dir / "stdout", result.out, "stdout differs");
  expect_file(dir / "stderr", result.err, "stderr differs");
  int expected_status = fs::exists(dir / "status") ? std::stoi(read_file(dir / "status")) : 0;
  if (result.status != expected_status && drux::testing::updating_expected()) {
    expect_file(dir / "status", std::to_string(result.status) + "\n", "exit status differs", "0\n");
  } else {
    EXPECT_EQ(result.status, expected_status) << "exit status differs";
  }
  if (fs::exists(dir / "out")) {
    for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) {
      if (!entry.is_regular_file()) continue;
      fs::path rel = fs::relative(entry.path(), dir / "out");
      expect_file(entry.path(), read_file(work / rel), "file " + rel.string() + " differs");
    }
  }
  if (fs::exists(dir / "verify")) {
    std::string output;
    EXPECT_EQ(run_script(dir / "verify", work, output), 0) << "verify failed:\n" << output;
  }
}

[[maybe_unused]] const bool registered =
    drux::testing::register_folder_cases("EndToEnd", DRUX_E2E_DIR, find_cases(), run_case);

}  // namespace
