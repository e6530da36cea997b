#include "main/signal_cleanup.hpp"

#include <signal.h>

#include <cerrno>

#include "io/file_io.hpp"

namespace drux {
namespace {

extern "C" void end_by_signal(int signal_number) {
  int saved_errno = errno;
  remove_unfinished_temporary_files();
  // SA_RESETHAND has restored the default action, and the signal stays blocked
  // until this handler returns: raised again, it then ends the process.
  ::raise(signal_number);
  errno = saved_errno;
}

}  // namespace

void install_signal_cleanup() {
  struct sigaction action {};
  action.sa_handler = end_by_signal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kEndingSignals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : kEndingSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
  // A rewrite that passes the file size limit fails with EFBIG and leaves the old
  // file whole; the default action would end the process halfway.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace drux
