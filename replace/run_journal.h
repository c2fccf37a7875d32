// Run journals: what every run that rewrites files replaced, kept so that the run can be undone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_output.h"

namespace lyr::replace {

// The space the journals of all runs may take together, unless a setting says otherwise.
constexpr uint64_t kDefaultJournalLimit = uint64_t{1} << 30;

// A 64-bit hash of bytes (not cryptographic): tells the content a run wrote from one written
// since. The same bytes give the same value however they are split into update() calls.
class ContentHash {
 public:
  void update(std::string_view bytes);
  uint64_t value() const;

 private:
  void block(const unsigned char* p);
  uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                        0x082EFA98EC4E6C89ull};
  unsigned char tail_[32] = {};
  size_t tailSize_ = 0;
  uint64_t total_ = 0;
};
// The hash and size of the whole content of the open file `fd` (read from its start, the
// offset left alone); false when it can't be read.
[[nodiscard]] bool HashOpenFile(int fd, uint64_t& hash, uint64_t& size);

// One changed file of a run as its journal holds it.
struct JournalEntry {
  uint64_t number = 0;  // its old content is the file FOLDER/NUMBER
  std::string path;     // the file the run replaced (a link's target, never the link)
  uint64_t hash = 0;    // of the content the run wrote
  uint64_t size = 0;
  mode_t mode = 0;  // the old file's permission bits, owner and group
  uid_t owner = 0;
  gid_t group = 0;
  // The old content's hash and size, as it was when the run kept it; a journal of an earlier
  // version has none (oldKnown false).
  bool oldKnown = false;
  uint64_t oldHash = 0;
  uint64_t oldSize = 0;
};

// A line of a journal that could not be read: its number (from 1) and what is wrong with it.
struct JournalFault {
  size_t line = 0;
  std::string what;          // "a zero byte", "a bad number", "a bad hash", ...
  std::string text() const;  // "line N: the record can't be read (WHAT)"
};

// A run as its journal tells it.
struct RunRecord {
  std::string id;                   // the name of its folder; ids sort in the order the runs began
  std::string folder;               // the folder's path, ending with the separator
  int64_t time = 0;                 // when it began, seconds since the epoch
  std::string directory;            // the directory the run worked in
  std::string script;               // what made the change (a replace script, "Update", a save)
  std::vector<JournalEntry> files;  // in the order they were recorded; dropped ones left out
  bool finished = false;            // its journal has its end
  // The run did not go to its end: it was killed (its journal was finished by the next run) or
  // stopped; or its journal has no end at all (and it does not go on).
  bool cutShort = false;
  bool running = false;              // a run still writes its journal
  std::vector<JournalFault> faults;  // the lines that could not be read, in order
  uint64_t bytes = 0;                // space its old contents take
  std::string oldContent(const JournalEntry& entry) const;  // the path of its old content
  std::string journal() const { return folder + "journal"; }
  // The run this one undid (its script is "undo of ID"); empty when it is no undo.
  std::string undoes() const;
};

// Where the journals are and how much space they may take.
struct JournalPlace {
  std::string runs;  // the folder of the journals, ending with the separator
  uint64_t limit = kDefaultJournalLimit;
};
// `runs` with the given limit; for an empty `runs`, StateDirectory()/runs/ (still empty when no
// state directory is known).
JournalPlace DefaultJournalPlace(uint64_t limit = kDefaultJournalLimit, std::string runs = {});

// The journal of one run, told of each commit by the outputs that rewrite files (see
// platform::CommitJournal; thread-safe). Format of FOLDER/journal, one record a line ending with a
// line feed, texts with the bytes '%', 0x00-0x20 and 0x7F written as %XX:
//   lyrshell run journal 1
//   time SECONDS
//   directory TEXT
//   script TEXT
//   file NUMBER HASH SIZE MODE OWNER GROUP PATH OLDHASH OLDSIZE           (before the move)
//   drop NUMBER                                      (the commit failed: nothing moved)
//   end | end stopped | end killed                   (the run ended: to its end, stopped, or
//                                                    killed, its journal finished by a later run)
//   resume SECONDS                                   (an undo cut short goes on in it: more
//                                                    records follow, then an end of its own)
// NUMBER, SIZE, OLDSIZE, OWNER and GROUP are decimal, MODE octal, HASH and OLDHASH 16 hex digits
// (ContentHash of the content the run wrote, and of the old content); a journal written by an
// earlier version has file records without OLDHASH and OLDSIZE. A record is durable (the journal
// and the folder synced) before the move it tells of; records of commits on several threads at
// once, or of a batch recorded ahead, share one sync. The old content FOLDER/NUMBER is a hard
// link to the replaced file where the file system allows, else a synced copy. A journal being
// written is locked and marked by the file RUNS/.open/ID; one left unlocked with its mark
// standing belongs to a run that was killed.
class RunJournal : public platform::CommitJournal {
 public:
  // Begins the journal of a run in `place` (its folders made with mode 0700). First tidies the
  // journals of killed runs (those whose open mark stands) (a record whose move never happened is dropped, so the file is not
  // left with an extra link). Null and `error` when it can't be made.
  [[nodiscard]] static std::unique_ptr<RunJournal> Begin(const JournalPlace& place,
                                                         std::string_view directory,
                                                         std::string_view script,
                                                         std::error_code& error);
  // Goes on with the journal of `run`, an undo cut short, in `place` (its records follow the
  // ones it has: "resume", then an end of its own), so that one journal holds the whole undo.
  // Null and `error` when it is not such a journal or another run writes it.
  [[nodiscard]] static std::unique_ptr<RunJournal> Resume(const JournalPlace& place,
                                                          const RunRecord& run,
                                                          std::error_code& error);
  ~RunJournal() override;  // finishes the journal unless finish() was called
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  std::error_code recordCommit(const platform::CommitTarget& target, int content,
                               uint64_t& entry) override;
  // One sync of the journal and its folder for every record appended before the call; a call
  // whose records another call's sync covered returns at once.
  std::error_code syncRecords() override;
  bool syncWithFileSystem(dev_t device, std::error_code& error) override;
  void committed(uint64_t entry, bool moved) override;
  // Writes its end ("end stopped" when `stopped`: the run did not go to its end), then keeps the
  // journals within the place's limit: the oldest runs go first, never this one. A run that
  // changed nothing leaves no journal (a resumed one stays). Called once no commit that uses the
  // journal is going on; later commits are not recorded.
  void finish(bool stopped = false);

  const std::string& id() const { return id_; }
  const std::string& folder() const { return folder_; }
  uint32_t fileCount() const;  // files whose commit moved

 private:
  RunJournal() = default;
  // Opens the folder, the journal and the open mark of `id` in place_ (the journal made new, or
  // taken as it is to go on with it), locked. False and `error` when they can't be had.
  bool open(bool made, std::error_code& error);
  std::error_code append(const std::string& line, uint64_t* sequence);
  // One sync (`whole`: of the whole file system) for every record appended before the call.
  std::error_code sync(uint64_t sequence, bool whole = false);

  JournalPlace place_;
  std::string id_;
  std::string folder_;
  int fd_ = -1;     // the journal file, locked
  dev_t device_ = 0;  // the file system it lies on
  int dirFd_ = -1;  // the folder, for its syncs
  std::string openMark_;  // RUNS/.open/ID, while the journal is written
  int openFd_ = -1;       // RUNS/.open/, for the first sync
  bool finished_ = false;
  bool resumed_ = false;  // goes on with the journal of an undo cut short
  std::thread emptying_;  // empties the trash of dropped journals (EmptyTrash) during the run
  mutable std::mutex mutex_;  // guards the members below and the journal file's appends
  uint64_t next_ = 1;
  uint64_t appended_ = 0;
  uint32_t moved_ = 0;
  std::error_code broken_;  // the journal could not be written: every later commit fails
  std::mutex syncMutex_;    // one sync at a time; guards synced_
  uint64_t synced_ = 0;
};

// The runs of `runs` (a JournalPlace's folder), oldest first; folders without a journal left
// out.
std::vector<RunRecord> ListRuns(const std::string& runs);
// The run `id` of `runs` (empty: the last one that holds a file, `skip` left out); false when
// there is none.
[[nodiscard]] bool FindRun(const std::string& runs, std::string_view id, RunRecord& run,
                           std::string_view skip = {});

// What an undo puts back: the files of `run`; when the last run that changed files is an undo
// of it that was cut short (killed or stopped), the undo finishes that one (`finishing`, whose
// journal goes on) rather than undoing it.
struct UndoTarget {
  RunRecord run;
  std::optional<RunRecord> finishing;
};
// The target of the undo of the run `id` of `runs`; for an empty `id`, of the last run that
// changed files (`skip` left out), or of the run that one undid when it is an undo cut short.
// False when there is no such run (`missing`: the id of the one looked for, empty for the last).
[[nodiscard]] bool FindUndoTarget(const std::string& runs, std::string_view id, UndoTarget& target,
                                  std::string& missing, std::string_view skip = {});
// Drops the oldest runs of `runs` until all of them take at most `limit` bytes (out of the list
// at once, into RUNS/.trash/); `keep` and runs still being written stay.
void KeepRunsWithin(const std::string& runs, uint64_t limit, std::string_view keep);
// Removes the journals KeepRunsWithin dropped (RUNS/.trash/): out of the list already, they are
// removed by the next run while it works (RunJournal::Begin starts it, finish() waits for it).
void EmptyTrash(const std::string& runs);

// The bytes of `text` as a journal writes them (%XX for '%', 0x00-0x20, 0x7F), and back.
std::string EscapeJournalText(std::string_view text);
std::string UnescapeJournalText(std::string_view text);

}  // namespace lyr::replace
