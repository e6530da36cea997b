#pragma once
// Shared by the test programs that run the built binary as the user nobody, so that
// permissions are enforced when the tests run as root.

#include <grp.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace drux::testing {

inline constexpr uid_t kNobody = 65534;

/// Makes the calling process the user nobody, without supplementary groups; false
/// when that is refused. Meant for a child process before it runs the binary.
inline bool become_nobody() { return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0; }

/// A copy of `binary` in `dir` that the user nobody can run, since the build tree may
/// lie where nobody cannot enter (under /root); `dir` is made reachable by anyone.
inline std::string copy_binary_for_nobody(const std::filesystem::path& binary, const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::perms reachable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir, reachable);
  fs::path copy = dir / "drux";
  fs::copy_file(binary, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, reachable);
  return copy.string();
}

}  // namespace drux::testing
