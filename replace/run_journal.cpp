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
#include <cstdint>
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

// The value of `text` written in `base` (8, 10 or 16) with its digits alone: no sign, blank or
// prefix; false when it is not such a number or does not fit in 64 bits.
bool ParseNumber(std::string_view text, uint64_t& value, unsigned base = 10) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    if (digit >= base || value > (UINT64_MAX - digit) / base) return false;
    value = value * base + digit;
  }
  return true;
}

// A hash as a journal writes it: exactly 16 hex digits.
bool ParseHash(std::string_view text, uint64_t& value) {
  return text.size() == 16 && ParseNumber(text, value, 16);
}

// The next blank-separated field of `line` from `at`.
std::string_view Field(std::string_view line, size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  const size_t start = at;
  while (at < line.size() && line[at] != ' ') ++at;
  return line.substr(start, at - start);
}

// A journal still being written holds its lock; `fd` (open for appending) takes it when free.
bool TakeLock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// Whether the journal FOLDER/journal is being written by a run that goes on.
bool Locked(const std::string& folder) {
  const int fd = ::open((folder + kJournalFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = !TakeLock(fd);
  ::close(fd);
  return locked;
}

// Reads one record (a line of the journal after its first, without its line feed) into `run`;
// null when it was read, else what is wrong with it.
const char* ReadRecord(std::string_view line, RunRecord& run) {
  if (line.find('\0') != std::string_view::npos) return "a zero byte";
  size_t at = 0;
  const std::string_view key = Field(line, at);
  const std::string_view rest = at < line.size() ? line.substr(at + 1) : std::string_view();
  uint64_t n = 0;
  if (key == "time") {
    if (!ParseNumber(rest, n)) return "a bad number";
    run.time = static_cast<int64_t>(n);
  } else if (key == "directory") {
    run.directory = UnescapeJournalText(rest);  // empty in some journals of earlier versions
    if ((!run.directory.empty() && run.directory[0] != '/') ||
        run.directory.find('\0') != std::string::npos)
      return "a bad directory";
  } else if (key == "script") {
    run.script = UnescapeJournalText(rest);
  } else if (key == "file") {
    JournalEntry e;
    std::string_view f[9];
    size_t count = 0;
    for (std::string_view field; count < 10 && !(field = Field(line, at)).empty(); ++count)
      if (count < 9) f[count] = field;
    if (count < 7) return "fields missing";
    if (count != 7 && count != 9) return "a field too many";
    uint64_t mode = 0, owner = 0, group = 0;
    if (!ParseNumber(f[0], e.number) || !ParseNumber(f[2], e.size) || !ParseNumber(f[3], mode, 8) ||
        mode > 07777 || !ParseNumber(f[4], owner) || owner > UINT32_MAX ||
        !ParseNumber(f[5], group) || group > UINT32_MAX)
      return "a bad number";
    if (!ParseHash(f[1], e.hash)) return "a bad hash";
    e.path = UnescapeJournalText(f[6]);
    if (e.path.size() < 2 || e.path[0] != '/' || e.path.back() == '/' ||
        e.path.find('\0') != std::string::npos)
      return "a bad path";
    if (count == 9) {
      if (!ParseHash(f[7], e.oldHash)) return "a bad hash";
      if (!ParseNumber(f[8], e.oldSize)) return "a bad number";
      e.oldKnown = true;
    }
    e.mode = static_cast<mode_t>(mode);
    e.owner = static_cast<uid_t>(owner);
    e.group = static_cast<gid_t>(group);
    run.files.push_back(std::move(e));
  } else if (key == "drop") {
    if (!ParseNumber(rest, n)) return "a bad number";
    std::erase_if(run.files, [n](const JournalEntry& e) { return e.number == n; });
  } else if (key == "end") {
    if (!rest.empty() && rest != "stopped" && rest != "killed") return "an unknown end";
    run.finished = true;
    run.cutShort = !rest.empty();
  } else if (key == "resume") {
    if (!ParseNumber(rest, n)) return "a bad number";
    run.finished = false;
  } else {
    return "an unknown record";
  }
  return nullptr;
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
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    ++number;
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {  // a journal cut short in the middle of a record
      if (magic) run.faults.push_back({number, "cut off before its end"});
      break;
    }
    const std::string_view line(text.data() + start, lf - start);
    start = lf + 1;
    if (!magic) {
      if (line != kMagic) return false;
      magic = true;
      continue;
    }
    if (const char* what = ReadRecord(line, run)) run.faults.push_back({number, what});
  }
  if (!magic) return false;
  if (!run.finished) {
    run.running = Locked(folder);
    run.cutShort = !run.running;
  }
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

// `path` from the root: a relative one (or none) is taken from the current directory.
std::string Absolute(std::string_view path) {
  if (!path.empty() && path[0] == '/') return std::string(path);
  return platform::WithSeparator(platform::CurrentDirectory()).append(path);
}

// Cuts off a last line without its line feed from the journal open as `fd`; false when it can't.
bool CutPartialRecord(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  char buffer[4096];
  for (off_t end = st.st_size; end > 0;) {
    const off_t from = std::max<off_t>(0, end - static_cast<off_t>(sizeof buffer));
    const ssize_t n = ::pread(fd, buffer, static_cast<size_t>(end - from), from);
    if (n != end - from) return false;
    for (ssize_t i = n; i > 0; --i)
      if (buffer[i - 1] == '\n') return from + i == st.st_size || ::ftruncate(fd, from + i) == 0;
    end = from;
  }
  return true;  // no line feed at all: nothing to keep, and nothing is changed
}

// The journal of a killed run: a record cut off by the kill goes (it never took effect: a file
// record is durable before its move, and a drop comes after a commit that failed, whose record
// is dropped again here); records whose move never happened (the file is still the old
// content's inode) are dropped, so that the file loses its extra link, and so is an old content
// that no record names (the run was killed between the link and its record); then "end killed".
// The drops are durable before their old contents go: a tidying killed midway leaves only old
// contents that no record names, which the next tidying removes, never a record without its
// old content.
void TidyKilledRun(const RunRecord& run) {
  const int fd = ::open((run.folder + kJournalFile).c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  RunRecord now;
  if (TakeLock(fd) && CutPartialRecord(fd) && ReadJournal(run.folder, now) &&
      !now.finished) {  // read again under the lock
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
          if (ParseNumber(e->d_name, number) &&
              !std::binary_search(named.begin(), named.end(), number))
            ::unlink((now.folder + e->d_name).c_str());
        }
        ::closedir(d);
      }
      if (WriteAll(fd, "end killed\n", 11)) ::fdatasync(fd);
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
bool InProgress(const RunRecord& run) { return !run.finished && Locked(run.folder); }

// The highest number of an old content of the journal in `folder` (of its records, dropped ones
// too, and of its files), so that a journal that goes on takes none of them again.
uint64_t HighestNumber(const std::string& folder) {
  uint64_t highest = 0;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      uint64_t number = 0;
      if (ParseNumber(e->d_name, number)) highest = std::max(highest, number);
    }
    ::closedir(d);
  }
  if (std::FILE* f = std::fopen((folder + kJournalFile).c_str(), "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "file ", 5) != 0 && std::strncmp(line, "drop ", 5) != 0) continue;
      uint64_t number = 0;
      if (ParseNumber(std::string_view(line + 5, std::strcspn(line + 5, " \n")), number))
        highest = std::max(highest, number);
    }
    std::fclose(f);
  }
  return highest;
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
    if (text[i] == '%' && i + 2 < text.size() && ParseNumber(text.substr(i + 1, 2), b, 16)) {
      out += static_cast<char>(b);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string JournalFault::text() const {
  return "line " + std::to_string(line) + ": the record can't be read (" + what + ")";
}

std::string RunRecord::undoes() const {
  constexpr std::string_view kUndoOf = "undo of ";
  return script.rfind(kUndoOf, 0) == 0 ? script.substr(kUndoOf.size()) : std::string();
}

bool RunJournal::open(bool made, std::error_code& error) {
  const std::string open = place_.runs + kOpenFolder;
  openMark_ = open + id_;
  const auto markIt = [this] {
    const int mark = ::open(openMark_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (mark >= 0) ::close(mark);
    return mark >= 0;
  };
  // A new journal is marked first, so that a run killed at once leaves a mark to tidy; one taken
  // to go on with is marked once it is known to be free and an undo cut short.
  int failure = made && !markIt() ? errno : 0;
  bool marked = made && failure == 0;
  if (failure == 0) {
    fd_ = ::open((folder_ + kJournalFile).c_str(),
                 O_WRONLY | O_APPEND | O_CLOEXEC | (made ? O_CREAT | O_EXCL : 0), 0600);
    if (fd_ < 0) failure = errno;
  }
  if (failure == 0 && !TakeLock(fd_)) failure = EBUSY;  // another run writes it
  if (failure == 0 && !made) {
    RunRecord now;  // read under the lock
    if (!ReadJournal(folder_, now) || !now.finished || !now.cutShort || now.undoes().empty())
      failure = EINVAL;
    else if (!(marked = markIt()))
      failure = errno;
  }
  if (failure == 0) {
    openFd_ = ::open(open.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    dirFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (openFd_ < 0 || dirFd_ < 0) failure = errno;
  }
  if (failure != 0) {
    error = Reason(failure);
    finished_ = true;
    for (int* fd : {&openFd_, &fd_, &dirFd_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
    if (marked) ::unlink(openMark_.c_str());
    if (made) RemoveFolder(folder_);
    return false;
  }
  struct stat st;
  if (::fstat(fd_, &st) == 0) device_ = st.st_dev;
  return true;
}

std::unique_ptr<RunJournal> RunJournal::Begin(const JournalPlace& place, std::string_view directory,
                                              std::string_view script, std::error_code& error) {
  error.clear();
  if (place.runs.empty()) {
    error = Reason(ENOENT);
    return nullptr;
  }
  if ((error = platform::MakeDirectories(place.runs + kOpenFolder))) return nullptr;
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
  if (!journal->open(true, error)) return nullptr;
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

std::unique_ptr<RunJournal> RunJournal::Resume(const JournalPlace& place, const RunRecord& run,
                                               std::error_code& error) {
  error.clear();
  if (place.runs.empty() || run.id.empty()) {
    error = Reason(ENOENT);
    return nullptr;
  }
  std::unique_ptr<RunJournal> journal(new RunJournal);
  journal->place_ = place;
  journal->id_ = run.id;
  journal->folder_ = platform::WithSeparator(place.runs + run.id);
  if (!journal->open(false, error)) return nullptr;
  journal->resumed_ = true;
  journal->next_ = HighestNumber(journal->folder_) + 1;
  if ((error = journal->append("resume " + std::to_string(std::time(nullptr)) + "\n", nullptr))) {
    journal->finish(true);
    return nullptr;
  }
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

std::error_code RunJournal::recordCommit(const platform::CommitTarget& target, int content,
                                         uint64_t& entry) {
  entry = 0;
  if (finished_) return {};
  struct stat st;
  if (::fstatat(target.directory, target.name, &st, target.followLinks ? 0 : AT_SYMLINK_NOFOLLOW) !=
      0)
    return {};  // a new file: there is nothing to put back
  uint64_t hash = 0, size = 0;
  if (!HashOpenFile(content, hash, size)) return Reason(errno);
  uint64_t number;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (broken_) return broken_;
    number = next_++;
  }
  const std::string old = folder_ + std::to_string(number);
  if (::linkat(target.directory, target.name, AT_FDCWD, old.c_str(),
               target.followLinks ? AT_SYMLINK_FOLLOW : 0) != 0) {
    const int e = errno;
    if (e != EXDEV && e != EPERM && e != EMLINK && e != EOPNOTSUPP && e != ENOSYS) return Reason(e);
    const int in =
        ::openat(target.directory, target.name,
                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | (target.followLinks ? 0 : O_NOFOLLOW));
    if (in < 0) return Reason(errno);
    const int copied = CopyInto(in, old);
    ::close(in);
    if (copied != 0) return Reason(copied);
  }
  // What the old content is now, so that an undo puts back only that.
  uint64_t oldHash = 0, oldSize = 0;
  const int kept = ::open(old.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool hashed = kept >= 0 && HashOpenFile(kept, oldHash, oldSize);
  const int hashError = errno;
  if (kept >= 0) ::close(kept);
  if (!hashed) {
    ::unlink(old.c_str());
    return Reason(hashError);
  }
  char fields[160];
  std::snprintf(fields, sizeof fields, "file %" PRIu64 " %016" PRIx64 " %" PRIu64 " %o %u %u ",
                number, hash, size, static_cast<unsigned>(st.st_mode & 07777),
                static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid));
  char oldFields[64];
  std::snprintf(oldFields, sizeof oldFields, " %016" PRIx64 " %" PRIu64 "\n", oldHash, oldSize);
  if (const std::error_code error =
          append(fields + EscapeJournalText(Absolute(target.path)) + oldFields, nullptr)) {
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

void RunJournal::finish(bool stopped) {
  if (finished_) return;
  finished_ = true;
  bool empty;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    empty = moved_ == 0 && !resumed_;
  }
  if (!empty) {
    append(stopped ? "end stopped\n" : "end\n", nullptr);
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

bool FindUndoTarget(const std::string& runs, std::string_view id, UndoTarget& target,
                    std::string& missing, std::string_view skip) {
  std::vector<RunRecord> list = ListRuns(runs);
  const RunRecord* last = nullptr;
  for (auto it = list.rbegin(); it != list.rend() && !last; ++it)
    if (!it->files.empty() && it->id != skip) last = &*it;
  // An undo cut short (killed, whether its journal was finished by a later run yet or not, or
  // stopped; never one still going on) is finished by the undo of its run.
  const bool lastIsUndoCutShort = last && last->cutShort && !last->undoes().empty();
  std::string wanted(id);
  if (wanted.empty()) {
    if (!last) {
      missing.clear();
      return false;
    }
    wanted = lastIsUndoCutShort ? last->undoes() : last->id;
  }
  const auto chosen = std::find_if(list.begin(), list.end(),
                                   [&](const RunRecord& run) { return run.id == wanted; });
  if (chosen == list.end()) {
    missing = wanted;
    return false;
  }
  target.finishing.reset();
  if (lastIsUndoCutShort && last != &*chosen && last->undoes() == chosen->id)
    target.finishing = *last;
  target.run = std::move(*chosen);
  return true;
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
