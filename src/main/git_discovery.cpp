#include "main/git_discovery.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "main/messages.hpp"
#include "syntax/utf8.hpp"

extern char** environ;

namespace drux {
namespace {

/// Closes the descriptors it holds when it goes out of scope.
struct Pipe {
  int fds[2] = {-1, -1};
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
  void close_end(int end) {
    if (fds[end] >= 0) ::close(fds[end]);
    fds[end] = -1;
  }
};

/// Reads both pipes until both reach end of input. Returns 0 or an errno.
int drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of input, or an error that leaves nothing more to read.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  return 0;
}

}  // namespace

Result<ProcessOutput, int> run_captured(const std::vector<std::string>& argv) {
  Pipe out_pipe, err_pipe;
  // Close-on-exec keeps the pipe ends out of the child, except the copies that
  // the spawn puts on its descriptors 1 and 2.
  if (::pipe2(out_pipe.fds, O_CLOEXEC) != 0 || ::pipe2(err_pipe.fds, O_CLOEXEC) != 0) return Unexpected(errno);

  posix_spawn_file_actions_t actions;
  if (int error = posix_spawn_file_actions_init(&actions); error != 0) return Unexpected(error);
  int error = posix_spawn_file_actions_adddup2(&actions, out_pipe.fds[1], 1);
  if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, err_pipe.fds[1], 2);
  if (error == 0) error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (error == 0) error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return Unexpected(error);

  // Only the child writes now: the pipes end when it does.
  out_pipe.close_end(1);
  err_pipe.close_end(1);
  ProcessOutput output;
  int drain_error = drain(out_pipe.fds[0], err_pipe.fds[0], output.out, output.err);
  out_pipe.close_end(0);
  err_pipe.close_end(0);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Unexpected(errno);
  }
  if (drain_error != 0) return Unexpected(drain_error);
  output.success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return output;
}

std::vector<std::string> select_cmake_files(std::string_view listing) {
  std::vector<std::string> paths;
  while (!listing.empty()) {
    std::size_t nul = listing.find('\0');
    std::string_view path = listing.substr(0, nul);
    listing = nul == std::string_view::npos ? std::string_view() : listing.substr(nul + 1);
    if (path.empty()) continue;
    std::size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last == "CMakeLists.txt" || path.ends_with(".cmake") || path.ends_with(".cmake.in")) paths.emplace_back(path);
  }
  return paths;
}

Result<DiscoveredFiles, DiscoveryError> discover_git_cmake_files() {
  auto run = run_captured({"git", "ls-files", "-z"});
  if (!run) return Unexpected(DiscoveryError{messages::git_not_started(run.error())});
  ProcessOutput& output = *run;
  if (!output.success) {
    std::string err = utf8::decode_lossy(output.err);
    return Unexpected(DiscoveryError{messages::git_failed(utf8::trim_whitespace(err))});
  }
  DiscoveredFiles found;
  for (std::string& path : select_cmake_files(output.out)) {
    if (!utf8::is_valid(path)) {
      found.not_utf8.push_back(std::move(path));
      continue;
    }
    // git lists a submodule as one entry, which may well end in ".cmake".
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    found.paths.push_back(std::move(path));
  }
  return found;
}

}  // namespace drux
