#pragma once
/// What a signal that ends a run does while drux may be rewriting a file.

namespace drux {

/// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the temporary files of the
/// unfinished rewrites before the process ends; the process then ends by the same
/// signal, so its status still tells what ended it. A signal that the process was
/// started with ignored stays ignored. A write past the file size limit then fails
/// with an error instead of ending the process.
void install_signal_cleanup();

}  // namespace drux
