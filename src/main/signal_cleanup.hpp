#pragma once
/// What a signal that ends a run does while drux may be rewriting a file.

namespace drux {

/// Makes every signal that would end the process and can be caught remove the
/// temporary files of the unfinished rewrites before the process ends: the ones
/// that come from outside (`add_ending_signals`: SIGINT, SIGTERM, SIGUSR1, SIGALRM,
/// SIGXCPU, SIGPIPE, the real-time signals and the rest), and the faults (SIGSEGV,
/// SIGABRT and their kind) where nothing else handles them. The process then ends
/// by the same signal, so its status still tells what ended it. A signal that the
/// process was started with ignored stays ignored. A write past the file size
/// limit then fails with an error instead of ending the process.
void install_signal_cleanup();

}  // namespace drux
