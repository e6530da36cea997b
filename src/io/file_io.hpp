#pragma once
/// The file layer: whole-file reading and the safe replacement of a file, with its
/// permissions, owner, extended attributes and symbolic links kept. Failures are
/// values: the caller builds the message from `describe` and decides what happens
/// next. A file is rewritten only while it is still the file that was read. No
/// failure and no signal that drux can catch leaves it half written or leaves a
/// temporary file behind (a directory that forbids removing one is said so); after
/// a kill or a power loss, a file is whole, old or new, or, when it was being
/// written where it stands, its whole old text is in `{file}.drux-saved` beside it.
/// This module knows nothing of CMake or TOML.

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace drux {

/// Why a file could not be read or written.
struct IoError {
  enum class Kind : std::uint8_t {
    /// A system call failed with `error_number`.
    system,
    /// The file was read whole but its bytes are not valid UTF-8.
    invalid_utf8,
    /// The path names a FIFO, a device, a socket or a directory where only a
    /// regular file will do.
    not_regular_file,
    /// The file is no longer the one that was read: someone wrote or replaced it.
    changed,
    /// No new file could be made in `directory`; `error_number` says why.
    directory,
    /// Another process held a lock on the file, and the run had no time left to
    /// wait for it (`kLockWaitBudget`).
    locked,
    /// The symbolic link `link` stands in a world-writable directory with the sticky
    /// bit and is owned neither by the user running drux nor by the directory's
    /// owner, so it is not followed: another user may have planted it there.
    unsafe_link,
    /// `saved` holds the old text of a write where the file stands that a kill or
    /// a power loss cut off; the file is not written until that is dealt with.
    saved_copy_exists,
    /// `saved` stands where the file's saved copy would go, and drux did not make
    /// it for this file; the file cannot be written where it stands.
    foreign_saved_copy,
    /// The file was replaced, but its directory could not be flushed
    /// (`error_number` says why): after a power loss it may be the old file again.
    not_flushed,
  };

  /// The errno of the failed system call (kinds `system`, `directory` and
  /// `not_flushed`), else 0.
  int error_number = 0;
  Kind kind = Kind::system;
  /// The directory that could not take a new file (kind `directory`).
  std::string directory = {};
  /// The symbolic link that was not followed (kind `unsafe_link`).
  std::string link = {};
  /// The saved old text of the file (`{file}.drux-saved`): the one found (kind
  /// `saved_copy_exists`), the file in its way (kind `foreign_saved_copy`), or the
  /// one kept because the write failed after the file's first byte changed (any
  /// other kind).
  std::string saved = {};
  /// The type bits (`S_IFMT`) of what stands at the path (kind `not_regular_file`,
  /// when it was looked at).
  std::uint32_t file_type = 0;

  friend bool operator==(const IoError&, const IoError&) = default;
};

/// The operating system's text for `error_number`, then " (os error N)".
std::string describe_system_error(int error_number);

/// The text that stands for `error` in every message: the system error,
/// "stream did not contain valid UTF-8", "not a regular file", "changed since it
/// was read", "cannot create a file in DIR: " (DIR "the current directory" for
/// ".") and the system error, "locked by another process", or "symbolic link LINK
/// not followed: it is in a sticky world-writable directory, and neither the user
/// running drux nor the directory's owner owns it", "SAVED holds its old text
/// from a run that was cut off; restore or delete it", or "SAVED exists and was not
/// made by drux; move it away", or "the file was replaced, but the change may not
/// be on disk: " and the system error. A kept saved copy adds
/// "; its old text is kept in SAVED".
std::string describe(const IoError& error);

/// True when something stands at `path`, even a file that cannot be read or a
/// symbolic link that leads nowhere (dangling, or a loop): a name that someone made.
bool entry_exists(const std::string& path);

/// What a file was when it was read, enough to tell later whether it is still
/// that file: an edit changes its size or times, a replacement its inode.
struct FileIdentity {
  /// False for a path where no file stood.
  bool exists = false;
  /// A regular file, links followed; only such a file is ever rewritten.
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  /// Modification and status-change times in nanoseconds since the epoch.
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  /// False when the text was read without the file's lock, which another process
  /// held for longer than a read waits: a write may have torn the text while its
  /// size and times already showed the end of that write, so the file never counts
  /// as still the one that was read.
  bool settled = true;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// A file's text together with the identity of the file it was read from.
struct FileSnapshot {
  std::string text;
  FileIdentity identity;
  /// The path of the saved old text of a write where the file stands that a kill
  /// or a power loss cut off, found from whichever name the file was read by, when
  /// one stands; else empty. Looked for only under the file's lock.
  std::string saved_copy = {};
};

/// The largest file `read_text_file` accepts: the syntax tree stores byte offsets
/// in 32 bits. A larger file fails with EFBIG.
inline constexpr std::uint64_t kMaxTextFileSize = 0xFFFFFFFFu;

/// The largest configuration file that `read_config_file` accepts.
inline constexpr std::uint64_t kMaxConfigFileSize = 16u << 20;

/// How long a read waits for another process to let go of its lock on a file
/// before it reads the file anyway.
inline constexpr std::chrono::milliseconds kReadLockPatience{250};

/// How long a run waits in all for other processes to let go of their locks, over
/// every read and write together. Anyone who may read a file may lock it and keep
/// it locked; once this is spent, a locked file is read or reported at once.
inline constexpr std::chrono::milliseconds kLockWaitBudget{3000};

/// The ending of the name of the file that holds a file's old text while the file
/// is written where it stands.
inline constexpr std::string_view kSavedCopySuffix = ".drux-saved";

/// Reads the whole file at `path` (relative to the current directory) as UTF-8
/// text, with the identity of what was read. A regular file is read under a shared
/// lock, so that it is not seen halfway through a rewrite by `rewrite_file`; when
/// another process holds a lock for longer than `kReadLockPatience` (or than the
/// run has left of `kLockWaitBudget`), the file is read without one, and its
/// identity is not `settled`; under the lock, the file's saved copy is looked for
/// (`FileSnapshot::saved_copy`). Anything else (a pipe, a
/// FIFO, a device) is read as it comes, once. Bytes that are not UTF-8 end the
/// read where they are found.
Result<FileSnapshot, IoError> read_file_snapshot(const std::string& path, std::uint64_t max_size = kMaxTextFileSize);

/// The whole file at `path` as UTF-8 text.
Result<std::string, IoError> read_text_file(const std::string& path);
/// The same with a lower size limit, so the limit can be tested on small files.
Result<std::string, IoError> read_text_file(const std::string& path, std::uint64_t max_size);

/// Reads the file at `path` as `read_file_snapshot` does, but only a regular file
/// (links followed): anything else fails at once, without waiting for a FIFO's
/// writer or reading a device, with `not_regular_file` (its `file_type` set), or
/// EISDIR for a directory.
Result<FileSnapshot, IoError> read_regular_file(const std::string& path);

/// Reads a configuration file: only a regular file (links followed) of at most
/// `kMaxConfigFileSize` bytes. Anything else fails at once, without waiting for a
/// FIFO's writer or reading a device: `not_regular_file`, or EFBIG. The file is
/// read under a shared lock when one can be had at once, and without one (not
/// `settled`) otherwise.
Result<FileSnapshot, IoError> read_config_file(const std::string& path);

/// A file that a rewrite made beside the file it wrote and could not remove.
struct LeftBehind {
  std::string path;
  /// Why it could not be removed.
  int error_number = 0;

  friend bool operator==(const LeftBehind&, const LeftBehind&) = default;
};

/// What became of one rewrite: the identity of the file as written, or why it was
/// not; either way the files it had to leave behind.
struct RewriteOutcome {
  Result<FileIdentity, IoError> written;
  std::vector<LeftBehind> left_behind;
};

/// Replaces the file at `path`, read earlier as `read_as` with the text `read_text`,
/// by `text`. When `path`
/// is a symbolic link, the file it points to is replaced and the link stays; where
/// no file stood (`read_as.exists` false), one is created with 0666 less the umask.
///
/// A symbolic link on the way (the path's own, a directory's, or one that another
/// link leads to) that stands in a world-writable directory with the sticky bit is
/// followed only when it is owned by the user running drux or by the directory's
/// owner; otherwise nothing is written and the result is `unsafe_link`.
///
/// The file must still be the one that was read (same inode, size and times, read
/// `settled`, still holding the bytes of `read_text`, and still a file where none
/// stood), checked under an exclusive lock right before it is replaced; otherwise
/// it is left alone and the result is `changed`. The bytes are read back through
/// the descriptor that is replaced or written: on a file system that keeps times
/// in whole seconds, an edit of the same size within the second shows only there.
/// When another process holds a lock on it and the run has no time left of
/// `kLockWaitBudget` to wait, it is left alone and the result is `locked`. A file
/// that its user may not write fails with that error, as writing into it would; a
/// file that is not regular fails with `not_regular_file`; a file whose saved copy
/// stands (drux's own, made for this file by a write where it stands that was cut
/// off, and found from any of its names) fails with `saved_copy_exists`.
///
/// The new text goes to a temporary file `.drux-XXXXXX` in the same directory,
/// flushed to disk and then renamed over the old file, so any failure leaves the
/// old file whole. The new file keeps the old one's owner, permission bits (set-id
/// bits among them) and extended attributes (ACLs, security labels and file
/// capabilities among them), all set after its data is written, since a write
/// makes the kernel clear some of them. Where that cannot be done (a file with
/// several hard links, an owner or attribute that its user may not set, a directory
/// whose sticky bit forbids the rename, a file mounted over another), the file is
/// written where it stands instead, with the ending signals held until it is done:
///  1. its whole old text is written to a temporary file, flushed, the file is
///     marked with the copy's path and identity (the user attribute
///     `user.drux.saved`, where the file system keeps such attributes), and only
///     then is the copy renamed to `{file}.drux-saved` beside it (a directory that
///     cannot take that name fails with `directory`);
///  2. the file is checked in full (identity and times as the mark left them, its
///     old size, and its bytes);
///  3. where the new text is longer, the room for it is reserved (without
///     `fallocate`, by writing its tail past the old end, once the file is still
///     of its old size), and the file is checked once more (identity, times and
///     bytes, as they were after the reservation);
///  4. only then is its first byte written.
/// Until step 4, every failure leaves the file byte for byte as it was, with
/// its old size and without the room reserved; only where another process made it
/// longer after step 3 wrote past its old end is that tail left in it, and the
/// saved copy then kept and named in `saved`. The saved copy, then the mark, are
/// removed once the new text is on disk; a failure after the first byte changed
/// keeps it and names it in `saved`, and a kill or a power loss leaves it there.
/// Set-id bits and file capabilities that the write cleared are set again where
/// its user may set them.
///
/// Returns the identity of the file as written, or why it was not, with every
/// temporary file that could not be removed.
RewriteOutcome rewrite_file(const std::string& path, const FileIdentity& read_as, std::string_view read_text,
                            std::string_view text);

/// The most files that a `RewriteBatch` keeps pending at once; fewer when the
/// process may not open three descriptors for each.
inline constexpr std::size_t kRewriteBatchFiles = 256;

/// Rewrites many files as `rewrite_file` rewrites one, with the same guarantees,
/// but flushes them to disk together: `add` writes each new text into its
/// temporary file, `commit` starts the writeback of all of them before it waits for
/// each, then checks and renames each file, then flushes each directory once. Only
/// drux's own files are flushed, never the rest of their file system. A file
/// written where it stands is written at once, when it is added. Until the commit, an added file
/// stays as it was, and a signal handler can remove every temporary file
/// (`remove_unfinished_temporary_files`). The exclusive lock of each file is taken
/// for its check and rename, one file at a time, so that two runs over the same
/// files never wait for each other.
class RewriteBatch {
 public:
  RewriteBatch();
  RewriteBatch(const RewriteBatch&) = delete;
  RewriteBatch& operator=(const RewriteBatch&) = delete;
  /// Removes the temporary files of what was added and not committed; those files
  /// stay as they were.
  ~RewriteBatch();

  /// Starts replacing the file at `path`, read as `read_as` with the text
  /// `read_text`, by `text`. Its result comes with the next `commit`, in the order
  /// the files were added.
  void add(const std::string& path, const FileIdentity& read_as, std::string_view read_text, std::string_view text);
  /// True when no file may be added before the next `commit`.
  bool full() const;
  /// Finishes every file added since the last commit; returns the result of each,
  /// in the order they were added: the identity of the file as written, or why it
  /// was not.
  std::vector<RewriteOutcome> commit();

  /// One file added and not yet committed; defined by the implementation.
  struct Pending;
  /// The directories opened for the files of the batch, so that the files of one
  /// directory share one descriptor; defined by the implementation.
  struct OpenDirectories;

 private:
  /// Takes every new text of the batch to the disk; a file whose text did not get
  /// there gets its failure as its result.
  void flush_new_files();

  std::vector<std::unique_ptr<Pending>> pending_;
  std::unique_ptr<OpenDirectories> directories_;
  std::size_t capacity_;
};

/// Removes the temporary files that rewrites are filling and that no rename has
/// taken yet, if there are any. Async-signal-safe: a handler of a signal that ends
/// the process calls it, so that no temporary file outlives the run. The old text
/// saved beside a file being written where it stands is left: the ending signals
/// wait until that write is done.
void remove_unfinished_temporary_files() noexcept;

/// Adds to `set` every signal whose default action ends the process, that can be
/// caught, and that comes from outside (another process, a timer, a resource
/// limit, a closed pipe): SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
/// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT and the
/// real-time signals. A write where the file stands holds these back. SIGXFSZ is
/// not among them: a run that rewrites files ignores it, so that a write past the
/// file size limit fails instead.
void add_ending_signals(sigset_t& set);

}  // namespace drux
