// Run journals: the journal file, its old contents, the list of runs and their space limit.
#include "replace/run_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/paths.h"

namespace lyr::replace {

namespace {

constexpr const char* kJournalFile = "journal";
// RUNS/.open/ID stands while the journal ID is being written: a run that begins needs to read
// only these to find the journals of killed runs, however many runs are kept.
constexpr const char* kOpenFolder = ".open/";
constexpr const char* kTrashFolder = ".trash/";  // journals dropped, whose removal is not done
constexpr const char* kMagic = "lyrshell run journal 1";

std::error_code Reason(int error) {
  return std::error_code(error != 0 ? error : EIO, std::generic_category());
}

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

uint64_t Rotate(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }
uint64_t Word(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
uint64_t Mix(uint64_t v) {
  v ^= v >> 33;
  v *= kPrime2;
  v ^= v >> 29;
  v *= kPrime3;
  v ^= v >> 32;
  return v;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the open file `in` into the new file `to`, synced; 0 or the errno value (nothing left).
int CopyInto(int in, const std::string& to) {
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return errno;
  int error = 0;
  char buffer[1 << 15];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(in, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      error = errno;
      break;
    }
    at += n;
  }
  if (error == 0 && ::fsync(out) != 0) error = errno;
  if (::close(out) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(to.c_str());
  return error;
}

bool ParseUnsigned(std::string_view text, uint64_t& value, int base = 10) {
  if (text.empty()) return false;
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(s.c_str(), &end, base);
  return errno == 0 && end == s.c_str() + s.size();
}

// The next blank-separated field of `line` from `at`.
std::string_view Field(std::string_view line, size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  const size_t start = at;
  while (at < line.size() && line[at] != ' ') ++at;
  return line.substr(start, at - start);
}

// Reads FOLDER/journal into `run`; false when it is not a journal.
bool ReadJournal(const std::string& folder, RunRecord& run) {
  std::FILE* f = std::fopen((folder + kJournalFile).c_str(), "re");
  if (!f) return false;
  std::string text;
  char buffer[1 << 14];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  run.folder = folder;
  bool magic = false;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) break;  // a line cut by a kill
    const std::string_view line(text.data() + start, lf - start);
    start = lf + 1;
    if (!magic) {
      if (line != kMagic) return false;
      magic = true;
      continue;
    }
    size_t at = 0;
    const std::string_view key = Field(line, at);
    const std::string_view rest = at < line.size() ? line.substr(at + 1) : std::string_view();
    if (key == "time") {
      uint64_t t = 0;
      if (ParseUnsigned(rest, t)) run.time = static_cast<int64_t>(t);
    } else if (key == "directory") {
      run.directory = UnescapeJournalText(rest);
    } else if (key == "script") {
      run.script = UnescapeJournalText(rest);
    } else if (key == "file") {
      JournalEntry e;
      uint64_t mode = 0, owner = 0, group = 0;
      if (!ParseUnsigned(Field(line, at), e.number) ||
          !ParseUnsigned(Field(line, at), e.hash, 16) || !ParseUnsigned(Field(line, at), e.size) ||
          !ParseUnsigned(Field(line, at), mode, 8) || !ParseUnsigned(Field(line, at), owner) ||
          !ParseUnsigned(Field(line, at), group))
        continue;
      e.path = UnescapeJournalText(Field(line, at));
      e.mode = static_cast<mode_t>(mode);
      e.owner = static_cast<uid_t>(owner);
      e.group = static_cast<gid_t>(group);
      run.files.push_back(std::move(e));
    } else if (key == "drop") {
      uint64_t n = 0;
      if (ParseUnsigned(rest, n))
        std::erase_if(run.files, [n](const JournalEntry& e) { return e.number == n; });
    } else if (key == "end") {
      run.finished = true;
    }
  }
  if (!magic) return false;
  for (const JournalEntry& e : run.files) {
    struct stat st;
    if (::stat(run.oldContent(e).c_str(), &st) == 0) run.bytes += static_cast<uint64_t>(st.st_size);
  }
  return true;
}

void RemoveFolder(const std::string& folder) {
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        ::unlink((folder + e->d_name).c_str());
    }
    ::closedir(d);
  }
  ::rmdir(folder.c_str());
}

// `path` from the root: a relative one is taken from the current directory.
std::string Absolute(std::string_view path) {
  if (path.empty() || path[0] == '/') return std::string(path);
  return platform::WithSeparator(platform::CurrentDirectory()).append(path);
}

// A journal still being written holds its lock; `fd` (open for appending) takes it when free.
bool TakeLock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// The journal of a killed run: records whose move never happened (the file is still the old
// content's inode) are dropped, so that the file loses its extra link, and so is an old content
// that no record names (the run was killed between the link and its record); then "end".
// The drops are durable before their old contents go: a tidying killed midway leaves only old
// contents that no record names, which the next tidying removes, never a record without its
// old content.
void TidyKilledRun(const RunRecord& run) {
  const int fd = ::open((run.folder + kJournalFile).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  if (TakeLock(fd)) {
    RunRecord now;
    if (ReadJournal(run.folder, now) && !now.finished) {  // read again under the lock
      std::string drops;
      std::vector<uint64_t> named;
      for (const JournalEntry& e : now.files) {
        struct stat file, old;
        if (::stat(e.path.c_str(), &file) == 0 && ::stat(now.oldContent(e).c_str(), &old) == 0 &&
            file.st_dev == old.st_dev && file.st_ino == old.st_ino)
          drops += "drop " + std::to_string(e.number) + "\n";
        else
          named.push_back(e.number);
      }
      std::sort(named.begin(), named.end());
      if (drops.empty() || (WriteAll(fd, drops.data(), drops.size()) && ::fdatasync(fd) == 0)) {
        if (DIR* d = ::opendir(now.folder.c_str())) {
          while (const dirent* e = ::readdir(d)) {
            uint64_t number = 0;
            if (ParseUnsigned(e->d_name, number) &&
                !std::binary_search(named.begin(), named.end(), number))
              ::unlink((now.folder + e->d_name).c_str());
          }
          ::closedir(d);
        }
        if (WriteAll(fd, "end\n", 4)) ::fdatasync(fd);
      }
    }
  }
  ::close(fd);
}

// Tidies the journals of `runs` whose open mark stands and that no run writes any more; the mark
// of a journal that is finished (or gone) goes.
void TidyKilledRuns(const std::string& runs) {
  const std::string open = runs + kOpenFolder;
  std::vector<std::string> ids;
  if (DIR* d = ::opendir(open.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ids.emplace_back(e->d_name);
    ::closedir(d);
  }
  for (const std::string& id : ids) {
    RunRecord run;
    run.id = id;
    if (ReadJournal(platform::WithSeparator(runs + id), run) && !run.finished) {
      TidyKilledRun(run);
      RunRecord now;
      if (!ReadJournal(run.folder, now) || !now.finished) continue;  // still being written
    }
    ::unlink((open + id).c_str());
  }
}

// Whether the journal of `run` is being written by a run that goes on.
bool InProgress(const RunRecord& run) {
  if (run.finished) return false;
  const int fd = ::open((run.folder + kJournalFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = !TakeLock(fd);
  ::close(fd);
  return locked;
}

}  // namespace

void ContentHash::block(const unsigned char* p) {
  for (int i = 0; i < 4; ++i)
    lanes_[i] = Rotate(lanes_[i] + Word(p + 8 * i) * kPrime2, 31) * kPrime1;
}

void ContentHash::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  total_ += n;
  if (tailSize_ > 0) {
    const size_t take = std::min(n, sizeof tail_ - tailSize_);
    std::memcpy(tail_ + tailSize_, p, take);
    tailSize_ += take;
    p += take;
    n -= take;
    if (tailSize_ < sizeof tail_) return;
    block(tail_);
    tailSize_ = 0;
  }
  for (; n >= 32; p += 32, n -= 32) block(p);
  std::memcpy(tail_, p, n);
  tailSize_ = n;
}

uint64_t ContentHash::value() const {
  uint64_t h = Rotate(lanes_[0], 1) + Rotate(lanes_[1], 7) + Rotate(lanes_[2], 12) +
               Rotate(lanes_[3], 18) + total_ * kPrime3;
  size_t i = 0;
  for (; i + 8 <= tailSize_; i += 8) h = Rotate(h ^ Mix(Word(tail_ + i)), 27) * kPrime1 + kPrime3;
  for (; i < tailSize_; ++i) h = Rotate(h ^ (tail_[i] * kPrime2), 11) * kPrime1;
  return Mix(h);
}

bool HashOpenFile(int fd, uint64_t& hash, uint64_t& size) {
  ContentHash h;
  size = 0;
  static thread_local char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    h.update(std::string_view(buffer, static_cast<size_t>(n)));
    size += static_cast<uint64_t>(n);
  }
  hash = h.value();
  return true;
}

std::string RunRecord::oldContent(const JournalEntry& entry) const {
  return folder + std::to_string(entry.number);
}

JournalPlace DefaultJournalPlace(uint64_t limit, std::string runs) {
  if (!runs.empty()) return {platform::WithSeparator(std::move(runs)), limit};
  const std::string state = platform::StateDirectory();
  return {state.empty() ? std::string() : state + "runs/", limit};
}

std::string EscapeJournalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F || b == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeJournalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint64_t b = 0;
    if (text[i] == '%' && i + 2 < text.size() && ParseUnsigned(text.substr(i + 1, 2), b, 16)) {
      out += static_cast<char>(b);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::unique_ptr<RunJournal> RunJournal::Begin(const JournalPlace& place, std::string_view directory,
                                              std::string_view script, std::error_code& error) {
  error.clear();
  if (place.runs.empty()) {
    error = Reason(ENOENT);
    return nullptr;
  }
  const std::string open = place.runs + kOpenFolder;
  if ((error = platform::MakeDirectories(open))) return nullptr;
  TidyKilledRuns(place.runs);

  std::unique_ptr<RunJournal> journal(new RunJournal);
  journal->place_ = place;
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm utc;
  ::gmtime_r(&now.tv_sec, &utc);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%06ld-%d", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                now.tv_nsec / 1000, static_cast<int>(::getpid()));
  for (int attempt = 0;; ++attempt) {
    journal->id_ = stamp;
    if (attempt > 0) journal->id_ += "-" + std::to_string(attempt);
    journal->folder_ = place.runs + journal->id_ + "/";
    if (::mkdir(journal->folder_.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt > 100) {
      error = Reason(errno);
      return nullptr;
    }
  }
  journal->openMark_ = open + journal->id_;
  const int mark = ::open(journal->openMark_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (mark >= 0) ::close(mark);
  journal->openFd_ = ::open(open.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  journal->fd_ = ::open((journal->folder_ + kJournalFile).c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  journal->dirFd_ = ::open(journal->folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (mark < 0 || journal->openFd_ < 0 || journal->fd_ < 0 || journal->dirFd_ < 0) {
    error = Reason(errno);
    ::unlink(journal->openMark_.c_str());
    if (journal->openFd_ >= 0) ::close(journal->openFd_);
    journal->openFd_ = -1;
    journal->finished_ = true;
    if (journal->fd_ >= 0) ::close(journal->fd_);
    if (journal->dirFd_ >= 0) ::close(journal->dirFd_);
    journal->fd_ = journal->dirFd_ = -1;
    RemoveFolder(journal->folder_);
    return nullptr;
  }
  ::flock(journal->fd_, LOCK_EX);
  struct stat st;
  if (::fstat(journal->fd_, &st) == 0) journal->device_ = st.st_dev;
  const std::string header = std::string(kMagic) + "\ntime " + std::to_string(now.tv_sec) +
                             "\ndirectory " + EscapeJournalText(Absolute(directory)) + "\nscript " +
                             EscapeJournalText(script) + "\n";
  if ((error = journal->append(header, nullptr))) {
    journal->finish();
    return nullptr;
  }
  // The journals the last runs dropped go while this one works.
  journal->emptying_ = std::thread([runs = place.runs] { EmptyTrash(runs); });
  return journal;
}

RunJournal::~RunJournal() {
  finish();
  if (emptying_.joinable()) emptying_.join();
}

uint32_t RunJournal::fileCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return moved_;
}

std::error_code RunJournal::append(const std::string& line, uint64_t* sequence) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (broken_) return broken_;
  if (!WriteAll(fd_, line.data(), line.size())) {
    broken_ = Reason(errno);
    return broken_;
  }
  ++appended_;
  if (sequence) *sequence = appended_;
  return {};
}

std::error_code RunJournal::sync(uint64_t sequence, bool whole) {
  std::lock_guard<std::mutex> lock(syncMutex_);
  if (synced_ >= sequence && !whole) return {};  // another commit's sync covered this record
  uint64_t upTo;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    upTo = appended_;
  }
  // The first sync makes the journal's open mark durable too, before any move it covers. The
  // sync of the whole file system covers the folder and the mark; through the journal's
  // descriptor it reports every failed write there since the run began.
  // A failed sync of the whole file system may be another file's: the caller syncs on its own.
  std::error_code failed;
  if (whole) {
    if ((failed = platform::SyncFileSystem(fd_))) return failed;
  } else if (::fdatasync(fd_) != 0 || ::fsync(dirFd_) != 0 ||
             (synced_ == 0 && ::fsync(openFd_) != 0)) {
    failed = Reason(errno);
  }
  if (failed) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!broken_) broken_ = failed;
    return broken_;
  }
  synced_ = std::max(synced_, upTo);
  return {};
}

bool RunJournal::syncWithFileSystem(dev_t device, std::error_code& error) {
  if (device != device_) return false;
  error = sync(0, true);
  return true;
}

std::error_code RunJournal::recordCommit(const char* target, int content, uint64_t& entry) {
  entry = 0;
  if (finished_) return {};
  struct stat st;
  if (::stat(target, &st) != 0) return {};  // a new file: there is nothing to put back
  uint64_t hash = 0, size = 0;
  if (!HashOpenFile(content, hash, size)) return Reason(errno);
  uint64_t number;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (broken_) return broken_;
    number = next_++;
  }
  const std::string old = folder_ + std::to_string(number);
  if (::linkat(AT_FDCWD, target, AT_FDCWD, old.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int e = errno;
    if (e != EXDEV && e != EPERM && e != EMLINK && e != EOPNOTSUPP && e != ENOSYS) return Reason(e);
    const int in = ::open(target, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return Reason(errno);
    const int copied = CopyInto(in, old);
    ::close(in);
    if (copied != 0) return Reason(copied);
  }
  char fields[160];
  std::snprintf(fields, sizeof fields, "file %" PRIu64 " %016" PRIx64 " %" PRIu64 " %o %u %u ",
                number, hash, size, static_cast<unsigned>(st.st_mode & 07777),
                static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid));
  if (const std::error_code error =
          append(fields + EscapeJournalText(Absolute(target)) + "\n", nullptr)) {
    ::unlink(old.c_str());
    return error;
  }
  entry = number;
  return {};
}

std::error_code RunJournal::syncRecords() {
  uint64_t upTo;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    upTo = appended_;
  }
  return sync(upTo);
}

void RunJournal::committed(uint64_t entry, bool moved) {
  if (entry == 0) return;
  if (moved) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++moved_;
    return;
  }
  // Not synced: a lost "drop" is found again by the tidying of a killed run, or by undo.
  append("drop " + std::to_string(entry) + "\n", nullptr);
  ::unlink((folder_ + std::to_string(entry)).c_str());
}

void RunJournal::finish() {
  if (finished_) return;
  finished_ = true;
  bool empty;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    empty = moved_ == 0;
  }
  if (!empty) {
    append("end\n", nullptr);
    ::fdatasync(fd_);
  }
  ::close(fd_);
  ::close(dirFd_);
  fd_ = dirFd_ = -1;
  if (empty) RemoveFolder(folder_);
  ::unlink(openMark_.c_str());
  ::close(openFd_);
  openFd_ = -1;
  if (emptying_.joinable()) emptying_.join();
  if (!empty) KeepRunsWithin(place_.runs, place_.limit, id_);
}

std::vector<RunRecord> ListRuns(const std::string& runs) {
  std::vector<std::string> ids;
  if (DIR* d = ::opendir(runs.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ids.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(ids.begin(), ids.end());
  std::vector<RunRecord> list;
  for (const std::string& id : ids) {
    RunRecord run;
    run.id = id;
    if (ReadJournal(platform::WithSeparator(runs + id), run)) list.push_back(std::move(run));
  }
  return list;
}

bool FindRun(const std::string& runs, std::string_view id, RunRecord& run, std::string_view skip) {
  std::vector<RunRecord> list = ListRuns(runs);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (id.empty() ? !it->files.empty() && it->id != skip : it->id == id) {
      run = std::move(*it);
      return true;
    }
  }
  return false;
}

void KeepRunsWithin(const std::string& runs, uint64_t limit, std::string_view keep) {
  std::vector<RunRecord> list = ListRuns(runs);
  uint64_t total = 0;
  for (const RunRecord& run : list) total += run.bytes;
  const std::string trash = runs + kTrashFolder;
  for (const RunRecord& run : list) {
    if (total <= limit) break;
    if (run.id == keep || InProgress(run)) continue;
    // Out of the list at once; its old contents are removed later (EmptyTrash), while another
    // run works. Where it can't be moved, it is removed now.
    ::mkdir(trash.c_str(), 0700);
    if (::rename(run.folder.c_str(), (trash + run.id).c_str()) != 0) RemoveFolder(run.folder);
    total -= run.bytes;
  }
}

void EmptyTrash(const std::string& runs) {
  const std::string trash = runs + kTrashFolder;
  std::vector<std::string> folders;
  if (DIR* d = ::opendir(trash.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') folders.push_back(trash + e->d_name + "/");
    ::closedir(d);
  }
  // Another process may empty it at the same time: what is gone already is passed.
  for (const std::string& folder : folders) RemoveFolder(folder);
}

}  // namespace lyr::replace
