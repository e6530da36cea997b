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

/// The signals that drux's own faults raise, which end the process too. They are
/// never held back, and a handler that another part of the process (a sanitizer)
/// installed for them stays.
constexpr int kFaultSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};

}  // namespace

void install_signal_cleanup() {
  sigset_t ending;
  sigemptyset(&ending);
  add_ending_signals(ending);
  struct sigaction action {};
  action.sa_handler = end_by_signal;
  action.sa_flags = SA_RESETHAND;
  action.sa_mask = ending;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&ending, signal_number) != 1) continue;
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
  for (int signal_number : kFaultSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
  // A rewrite that passes the file size limit fails with EFBIG and leaves the old
  // file whole; the default action would end the process halfway.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace drux
