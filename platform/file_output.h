// Writing a file whole or not at all: the new content goes to a temporary file beside the target
// and replaces the target only on commit(); otherwise the temporary is removed.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

namespace lyr::platform {

// Reasons of a rewrite that are not errors of the system; their messages are the system's own
// words (std::error_code::message()).
enum class RewriteError {
  Changed = 1,        // "the file changed while it was read"
  BackupIsDirectory,  // "its backup name is a directory"
  LinkLeavesTree,     // "a link to a file outside the directory (not followed)"
  HardLinked,         // "the file has other hard links (not split from them)"
};
std::error_code MakeError(RewriteError error);
const std::error_category& RewriteCategory();

// What a file was when it was read: the commit refuses to replace a target that is no longer it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};
};
// The identity of the open file `fd`; false when it can't be had.
bool IdentifyFile(int fd, FileIdentity& identity);

// The steps of a commit at which a fault can be made to happen (see CommitFault).
enum class CommitStep {
  Backup,  // the backup is about to be put into place
  Move,    // the new content is about to replace the target (the backup is in place)
};
// A fault that the commit of an output given it (FileOutput::inject) meets at `step`, as the
// system would report it: the errno value `error` (0: none). The seam through which tests of the
// windows and runs make the file system fail; the code that makes an output passes on the fault
// its caller gave (the program gives none). Not changed while a commit may read it.
struct CommitFault {
  CommitStep step = CommitStep::Move;
  int error = 0;
};

// How a commit makes the new content durable before it moves it into place.
enum class CommitSync {
  Own,     // the commit syncs the temporary itself: one wait for every file
  Synced,  // the caller made it durable already, with others (flush(), then SyncFile), and
           // its journal record too (recordInJournal(), then the journal's sync)
};

// Making many files durable together, without waiting for each in turn: StartWriteBack on every
// one first (the system begins to write them all), then SyncFile on each (the first waits for the
// journal commit that serves them all; the others find their data written and their metadata
// committed). Each is empty on success, else why not (an errno value).
void StartWriteBack(int fd);
std::error_code SyncFile(int fd);
// Makes the entries of `directory` durable (names moved into it, removed from it).
std::error_code SyncDirectory(const std::string& directory);

// Making a whole batch durable with one sync of its file system, in place of a sync per file
// and per directory: SyncsTogether says whether the file system holding `fd` is a local disk
// one whose sync of everything is a real one (elsewhere, each file is synced on its own);
// SyncFileSystem syncs all of it, `fd` being any descriptor on it; WaitWritten then says of each
// file whether its content reached the disk (a failed write since `fd` was opened is reported,
// as SyncFile would). Each is empty on success, else why not (an errno value).
bool SyncsTogether(int fd);
std::error_code SyncFileSystem(int fd);
std::error_code WaitWritten(int fd);

// The file a commit replaces, as a journal reaches it: `name` in `directory` (AT_FDCWD: `name`
// is a path from the current directory), and its whole path as a journal records it. A link at
// `name` stands for the file it points to only when `followLinks` says so.
struct CommitTarget {
  int directory = AT_FDCWD;
  const char* name = "";
  const char* path = "";
  bool followLinks = true;
};

// Hears every commit of the outputs it is given to before the move and once it is over: a record
// of what a run replaced (see replace/run_journal.h). Outputs on several threads may share one:
// its calls come on the committing threads.
class CommitJournal {
 public:
  virtual ~CommitJournal() = default;
  // `target` (still under its name with its present content, if it exists) is to be replaced by
  // the whole content of the open file `content`. The record need not be durable yet (see
  // syncRecords). An error fails the commit (nothing is moved). `entry` names the record.
  virtual std::error_code recordCommit(const CommitTarget& target, int content,
                                       uint64_t& entry) = 0;
  // Makes every record made so far durable; records of several outputs share one sync.
  virtual std::error_code syncRecords() = 0;
  // For a caller that syncs the file system `device` whole anyway: when the journal lies on it,
  // makes every record made so far durable with that one sync (SyncFileSystem), which also
  // reports any write there that failed since the journal was begun, and says true (`error`:
  // why the sync failed; the records are then to be synced by syncRecords()). False, with
  // nothing done, when the journal lies elsewhere.
  virtual bool syncWithFileSystem(dev_t device, std::error_code& error) {
    (void)device;
    (void)error;
    return false;
  }
  // The commit recorded as `entry` moved the content into place (`moved`), or did not (the
  // record is dropped).
  virtual void committed(uint64_t entry, bool moved) = 0;
};

// Allocates nothing unless a stream is asked for (or it is opened by its directory): a replace
// run makes one for every file.
// The temporary has no name where the file system allows it (a kill leaves nothing behind); it
// gets one only for the move itself, once the journal's record is durable, the backup is in place
// and the target is checked, so that a kill leaves it only in that instant. Elsewhere it is named
// TARGET.lyrtmpXXXXXX and locked while it exists, so that RemoveLeftover can tell a leftover from
// a temporary in use.
class FileOutput {
 public:
  static constexpr std::size_t kMaxPath = 4096;  // the longest target, with its NUL

  FileOutput() = default;
  // Opens the temporary beside `target` at once (see open()).
  explicit FileOutput(std::string_view target);
  ~FileOutput();  // removes the temporary unless committed
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Creates the temporary file beside `target` (same directory, so the move is a rename), with
  // the target's permission bits when it exists, else those of any new file. False when it
  // could not be created, the target name is too long, or this output was opened before.
  bool open(std::string_view target);
  // The same for the file `name` of the open directory `directory`, which the caller reached
  // without following links: every step of the commit goes through that descriptor (it must stay
  // open until the output is committed or discarded), and a link found at `name` is never
  // followed (the commit replaces the link itself only if it is still the file expected, which a
  // link never is). `path` is the file's whole path: target() and the journal's record.
  bool open(int directory, std::string_view name, std::string_view path);
  // Why this output failed: the reason of its first failure (the temporary could not be made, a
  // write, the flush, the sync, the close or the move failed), as an errno value of the generic
  // category, or a RewriteError; empty while nothing failed. Opening an output twice leaves it
  // as it is.
  std::error_code error() const { return error_; }
  bool ok() const { return fd_ >= 0 && !done_; }
  // The temporary's descriptor, for its permissions and owner (-1 when !ok()).
  int descriptor() const { return ok() ? fd_ : -1; }
  // A stream on the temporary, made on the first call (null when !ok()). Once it exists,
  // write() goes through it too.
  std::FILE* stream();
  bool write(std::string_view bytes);
  // The commit keeps the target's present content as `backup` (a hard link to it, or a copy
  // where the file system has no hard links), made without the target ever being absent; it is
  // named as the target is (a path, or a name in the directory of an output opened by it). An
  // older `backup` is replaced only when the target is: a commit that fails leaves it as it was.
  // A backup name taken by a directory fails the commit (BackupIsDirectory). False when the name
  // is too long.
  bool keepBackup(std::string_view backup);
  // The commit replaces the target only while it is still the file `read` describes (same file,
  // size and modification time); otherwise it fails with Changed and touches nothing.
  void expect(const FileIdentity& read);
  // Hands the stream's buffered bytes to the system (the temporary holds all that was written);
  // false when a write failed. Called before the caller syncs a batch of outputs together.
  bool flush();
  // Flushes, syncs (unless `sync` says the caller did, after flush()) and moves the temporary
  // over the target. The new file keeps the permission
  // bits it was given unless the caller changed them. False (and the target untouched) when
  // any write, the backup or the move failed, the target changed, or the output was never
  // opened; error() says why.
  bool commit(CommitSync sync = CommitSync::Own);
  // Removes the temporary now; the target is untouched.
  void discard();
  // The commit is recorded in `journal` before the move, durably (null: nowhere). Not owned.
  void journal(CommitJournal* journal) { journal_ = journal; }
  // The commit meets `fault` (null: none). Not owned; must outlive the commit.
  void inject(const CommitFault* fault) { fault_ = fault; }
  // Records the commit in the journal now, after flush(): a caller that syncs a batch of outputs
  // together records each, then calls the journal's syncRecords() once, so that each commit
  // waits for no sync of its own. A discarded output drops its record. False when the record
  // failed (error() says why) or there is no journal.
  bool recordInJournal();
  // The target's whole path.
  const char* target() const { return path_.empty() ? target_ : path_.c_str(); }

 private:
  bool openIn(std::string_view target);
  int statFlags() const { return follow_ ? 0 : AT_SYMLINK_NOFOLLOW; }
  void close();
  void fail(int error);  // records the first failure (`error` an errno value; 0: EIO)
  void fail(std::error_code reason);
  bool nameTemporary();
  bool stillExpected();
  int faultAt(CommitStep step) const;  // the errno value of the fault injected there, or 0
  int dir_ = AT_FDCWD;                 // target_, temp_, backup_ and stage_ are names in it
  bool follow_ = true;                 // a link at target_ stands for its target
  std::string path_;                   // the target's whole path, when target_ is only its name
  char target_[kMaxPath] = {};
  char temp_[kMaxPath + 16] = {};
  char backup_[kMaxPath] = {};
  char stage_[kMaxPath + 16] = {};
  int fd_ = -1;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool done_ = false;
  bool unnamed_ = false;  // the temporary has no name (yet)
  bool named_ = false;    // temp_ names the temporary
  bool expecting_ = false;
  CommitJournal* journal_ = nullptr;
  const CommitFault* fault_ = nullptr;
  bool recorded_ = false;  // journalEntry_ names this output's record
  uint64_t journalEntry_ = 0;
  FileIdentity expected_;
  std::error_code error_;
};

// Copies every extended attribute of the open file `from` (ACLs among them) to the open file
// `to`; an attribute the system refuses to set is left out. False when the list can't be read.
bool CopyExtendedAttributes(int from, int to);

// Whether `name` is the name of a temporary this layer makes (TARGET.lyrtmpXXXXXX, or
// BACKUP.lyrtmp for a backup being put into place).
bool IsTemporaryName(std::string_view name);
// Removes `path` when it is a temporary left by an output that no longer exists (one a killed
// program left behind); a temporary still in use stays. True when `path` has a temporary's name.
bool RemoveLeftover(const std::string& path);

// Renames `from` to `to`, replacing `to`; empty on success, else the reason (an errno value).
std::error_code RenameFile(const std::string& from, const std::string& to);
// Removes a file; empty when it is gone (a missing file counts as removed), else the reason.
std::error_code RemoveFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace lyr::platform
