// The replace engine: the four modes over the lines of one text or file, and the file's rewrite.
#include "replace/replace_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/ascii.h"
#include "platform/file_output.h"
#include "replace/find_word.h"
#include "replace/line_reader.h"

namespace lyr::replace {

namespace {

std::error_code Reason(int error) { return std::error_code(error, std::generic_category()); }

class EngineCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "replace engine"; }
  std::string message(int value) const override {
    switch (static_cast<EngineError>(value)) {
      case EngineError::TooLarge:
        return "the new content would be larger than " + std::to_string(kGrowthFactor) +
               " times the old one plus " + std::to_string(kGrowthAllowance >> 20) + " MiB";
    }
    return "unknown replace engine error";
  }
};

// The new file of RewriteFile, made when the first bytes are written to it: the pending rewrite
// that holds the temporary (and, from then on, the input and its lock).
class NewFile {
 public:
  NewFile(const char* path, int input, const struct stat& old)
      : path_(path), input_(input), old_(old) {}
  bool write(std::string_view bytes) { return made() && pending_->output().write(bytes); }
  // Makes the new file (once); false when it can't be made.
  bool made() {
    if (tried_) return pending_ && pending_->output().ok();
    tried_ = true;
    pending_.reset(new (std::nothrow) PendingRewrite(path_, old_));
    if (!pending_) {
      error_ = std::error_code(ENOMEM, std::generic_category());
      return false;
    }
    platform::FileOutput& out = pending_->output();
    if (!out.open(path_)) return false;
    // The new file takes the old one's owner (where allowed) and permission bits.
    [[maybe_unused]] const int owned = ::fchown(out.descriptor(), old_.st_uid, old_.st_gid);
    ::fchmod(out.descriptor(), old_.st_mode & 07777);
    return true;
  }
  // Why the new file failed: its output's reason, or no memory for it.
  std::error_code error() const { return pending_ ? pending_->output().error() : error_; }
  // The rewrite, once made; the input and its lock go with it. Null when none was made.
  std::unique_ptr<PendingRewrite> take() {
    if (pending_) pending_->holdInput(input_);
    return std::move(pending_);
  }
  void discard() { pending_.reset(); }

 private:
  const char* path_;
  int input_;
  const struct stat& old_;
  std::unique_ptr<PendingRewrite> pending_;
  std::error_code error_;
  bool tried_ = false;
};

// Where the rewritten bytes go: a text, or a new file through the request's write buffer.
// Until the rewrite's first change every byte it writes is the input's own, in order, so a file
// output only counts them; the first change (diverge()) copies that many bytes of the input into
// the new file. A file that needs no change is never written at all.
class Output {
 public:
  // A text output builds nothing until the first change, then starts with the input's bytes so far.
  Output(std::string& text, std::string_view input)
      : text_(&text), textInput_(input), mirroring_(true) {}
  Output(NewFile& file, int input, char* buffer, size_t size)
      : file_(&file), input_(input), buffer_(buffer), size_(size), mirroring_(true) {}

  void write(std::string_view bytes) {
    if (mirroring_) {
      mirrored_ += bytes.size();
      return;
    }
    if (failed_) return;
    produced_ += bytes.size();
    if (text_) {
      try {
        text_->append(bytes);
      } catch (const std::bad_alloc&) {
        fail(Reason(ENOMEM));
      }
      return;
    }
    if (used_ + bytes.size() > size_) {
      flush();
      if (bytes.size() > size_) {
        put(bytes);
        return;
      }
    }
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // Before the first byte that differs from the input: the new file gets the input's bytes
  // written so far.
  void diverge() {
    if (!mirroring_) return;
    mirroring_ = false;
    if (text_) {
      try {
        text_->assign(textInput_.substr(0, static_cast<size_t>(mirrored_)));
      } catch (const std::bad_alloc&) {
        fail(Reason(ENOMEM));
      }
      return;
    }
    off_t at = 0;
    while (at < mirrored_ && !failed_) {
      const size_t want = std::min(size_, static_cast<size_t>(mirrored_ - at));
      const ssize_t n = ::pread(input_, buffer_, want, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A read error, or the input is shorter now than when it was read.
        fail(std::error_code(n < 0 ? errno : EIO, std::generic_category()));
        break;
      }
      put(std::string_view(buffer_, static_cast<size_t>(n)));
      at += n;
    }
  }
  // Writes the buffered bytes; false when any write failed.
  bool flush() {
    if (file_ && used_ > 0) put(std::string_view(buffer_, used_));
    used_ = 0;
    return !failed_;
  }
  // Why the rewrite could not be written; empty while nothing failed.
  std::error_code error() const { return error_; }
  // The bytes of the new content so far.
  uint64_t size() const { return static_cast<uint64_t>(mirrored_) + produced_; }
  // Gives up the rewrite for `reason` (nothing more is written).
  void fail(std::error_code reason) {
    failed_ = true;
    error_ = reason ? reason : std::error_code(EIO, std::generic_category());
  }

 private:
  void put(std::string_view bytes) {
    if (!failed_ && !file_->write(bytes)) fail(file_->error());
  }

  std::string* text_ = nullptr;
  std::string_view textInput_;
  NewFile* file_ = nullptr;
  int input_ = -1;
  char* buffer_ = nullptr;
  size_t size_ = 0;
  size_t used_ = 0;
  bool mirroring_ = false;
  off_t mirrored_ = 0;     // bytes of the input written while mirroring
  uint64_t produced_ = 0;  // bytes written since
  bool failed_ = false;
  std::error_code error_;
};

// The lines of one input through the request's rules: one object per text or file, on the stack.
class Rewriter {
 public:
  // `limit`: the most bytes the new content may have (NewContentLimit); `state`: the run whose
  // stop request is honoured between lines and rules (null: none).
  Rewriter(const ReplaceRequest& request, FileWork& work, LineReader& reader, Output& out,
           uint64_t limit, const RunState* state)
      : rq_(request),
        ruleCount_(static_cast<uint32_t>(request.rules.size())),
        work_(work),
        reader_(reader),
        out_(out),
        limit_(limit),
        state_(state) {}

  // Runs the request's mode over every line; returns the number of changes.
  uint32_t run() {
    switch (rq_.mode) {
      case ReplaceWords:
        replaceWords();
        break;
      case RemoveLine:
        removeLines();
        break;
      case AddLineAfter:
        addLinesAfter();
        break;
      case AddAtOffset:
        addAtOffsets();
        break;
      default:
        break;  // nothing written, nothing counted: the file stays as it is
    }
    return changes_;
  }
  // Why the rewrite stopped short (the output then holds part of it): the run was asked to stop
  // (ECANCELED), the new content would pass the limit (TooLarge), or memory for a line could not
  // be had (ENOMEM). Empty when it went to its end.
  std::error_code error() const {
    if (stopped_) return Reason(ECANCELED);
    if (tooLarge_) return MakeError(EngineError::TooLarge);
    if (outOfMemory_) return Reason(ENOMEM);
    return {};
  }

 private:
  bool ignoreCase() const { return (rq_.options & kReplaceIgnoreCase) != 0; }
  bool wholeWord() const { return (rq_.options & kReplaceWholeWord) != 0; }
  // Whether the rewrite must end now; reads the run's stop request.
  bool halted() {
    if (!stopped_ && state_ && state_->stopped()) stopped_ = true;
    return stopped_ || tooLarge_ || outOfMemory_;
  }
  // Notes a new content that passed the limit.
  void checkSize(uint64_t size) {
    if (size > limit_) tooLarge_ = true;
  }

  // Finds rule's word in `line` from `from`; `folded` is the line's lower-cased copy when ignoring
  // case (made by the caller), unused otherwise.
  int64_t find(std::string_view line, const char* folded, size_t from, const ReplaceRule& rule) {
    if (rule.length1 == 0) return -1;
    if (!ignoreCase())
      return FindFolded(line, from, std::string_view(rule.word1, rule.length1), wholeWord());
    return FindFolded(std::string_view(folded, line.size()), from,
                      std::string_view(rule.folded1, rule.length1), wholeWord());
  }
  // The lower-cased copy of `line` when ignoring case (null otherwise, and when memory for it
  // can't be had: outOfMemory_ then tells).
  const char* fold(std::string_view line) {
    if (!ignoreCase()) return nullptr;
    if (!work_.foldArea.reserve(line.size(), 0)) {
      outOfMemory_ = true;
      return nullptr;
    }
    platform::AsciiLowerCopy(line, work_.foldArea.data());
    return work_.foldArea.data();
  }
  bool foundIn(std::string_view line, const char* folded, const ReplaceRule& rule) {
    return find(line, folded, 0, rule) >= 0;
  }

  void writeLine(std::string_view line) {
    out_.write(line);
    lastLineOpen_ = line.empty() || line.back() != '\n';
    checkSize(out_.size());
  }
  // A text a rule writes, followed by the input's line end. After a last line that has no line
  // break, the break comes first, so that the text stands on a line of its own.
  void writeAdded(const char* text) {
    changed();
    if (eol_.empty()) eol_ = reader_.lineEnd();
    if (lastLineOpen_) out_.write(eol_);  // only the last line can lack a break
    lastLineOpen_ = false;
    out_.write(text);
    out_.write(eol_);
    checkSize(out_.size());
  }
  // Counts a change; called before anything of it is written.
  void changed() {
    if (changes_++ == 0) out_.diverge();
  }

  void replaceWords() {
    std::string_view line;
    while (!halted() && reader_.next(line)) {
      std::string_view cur = line;
      const char* folded = fold(cur);
      int area = 0;  // the line area the next rewrite goes to (cur is never in it)
      for (uint32_t r = 0; r < ruleCount_ && !halted(); ++r) {
        const ReplaceRule& rule = rq_.rules[r];
        int64_t pos = find(cur, folded, 0, rule);
        if (pos < 0) continue;
        WorkBuffer& to = work_.lineAreas[area];
        area ^= 1;
        size_t built = 0;
        // The line as rewritten so far counts towards the new content: it never grows past it.
        auto append = [&](std::string_view bytes) {
          checkSize(out_.size() + built + bytes.size());
          if (tooLarge_) return;
          if (!to.reserve(built + bytes.size(), built)) {
            outOfMemory_ = true;
            return;
          }
          if (!bytes.empty()) std::memcpy(to.data() + built, bytes.data(), bytes.size());
          built += bytes.size();
        };
        size_t start = 0;
        while (pos >= 0 && !tooLarge_ && !outOfMemory_) {
          changed();
          append(cur.substr(start, static_cast<size_t>(pos) - start));
          append(std::string_view(rule.word2, rule.length2));
          start = static_cast<size_t>(pos) + rule.length1;
          pos = find(cur, folded, start, rule);
        }
        append(cur.substr(start));
        cur = std::string_view(to.data(), built);
        folded = fold(cur);
      }
      if (halted()) return;
      writeLine(cur);
    }
  }

  void removeLines() {
    std::string_view line;
    while (!halted() && reader_.next(line)) {
      const char* folded = fold(line);
      if (outOfMemory_) return;
      bool found = false;
      for (uint32_t r = 0; r < ruleCount_ && !found; ++r)
        found = foundIn(line, folded, rq_.rules[r]);
      if (found)
        changed();
      else
        writeLine(line);
    }
  }

  void addLinesAfter() {
    std::string_view line;
    while (!halted() && reader_.next(line)) {
      writeLine(line);
      const char* folded = fold(line);
      if (outOfMemory_) return;
      for (uint32_t r = 0; r < ruleCount_ && !tooLarge_; ++r)
        if (foundIn(line, folded, rq_.rules[r])) writeAdded(rq_.rules[r].insertText());
    }
  }

  void addAtOffsets() {
    uint32_t n = 0;
    uint32_t k = 0;
    std::string_view line;
    while (!halted()) {
      while (k < ruleCount_ && !tooLarge_ && static_cast<uint32_t>(rq_.rules[k].offset) == n)
        writeAdded(rq_.rules[k++].insertText());
      if (halted() || !reader_.next(line)) break;
      writeLine(line);
      ++n;
    }
    while (k < ruleCount_ && !halted()) writeAdded(rq_.rules[k++].insertText());
  }

  const ReplaceRequest& rq_;
  const uint32_t ruleCount_;
  FileWork& work_;
  LineReader& reader_;
  Output& out_;
  const uint64_t limit_;
  const RunState* state_;
  std::string_view eol_;  // the input's line end, looked for when a text is first added
  uint32_t changes_ = 0;
  bool outOfMemory_ = false;
  bool tooLarge_ = false;
  bool stopped_ = false;
  bool lastLineOpen_ = false;
};

}  // namespace

uint64_t NewContentLimit(uint64_t oldSize) {
  const uint64_t most = UINT64_MAX - kGrowthAllowance;
  return oldSize > most / kGrowthFactor ? UINT64_MAX : oldSize * kGrowthFactor + kGrowthAllowance;
}

std::error_code MakeError(EngineError error) {
  static const EngineCategory category;
  return std::error_code(static_cast<int>(error), category);
}

bool MayChange(const ReplaceRequest& request, FileWork& work, int fd, const RunState* state) {
  if (request.rules.empty()) return false;
  if (request.mode == AddAtOffset) return true;  // every rule adds its line
  if (request.mode != ReplaceWords && request.mode != RemoveLine && request.mode != AddLineAfter)
    return false;
  const bool ignoreCase = (request.options & kReplaceIgnoreCase) != 0;
  size_t longest = 0;
  for (uint32_t r = 0; r < request.rules.size(); ++r)
    longest = std::max<size_t>(longest, request.rules[r].length1);
  if (longest == 0) return false;  // an empty word is never found
  const size_t keep = longest - 1;
  const size_t block = kReadBufferSize;
  if (!work.readArea.reserve(keep + block, 0) ||
      (ignoreCase && !work.foldArea.reserve(keep + block, 0)))
    return true;
  char* data = work.readArea.data();
  size_t held = 0;  // bytes of the block before kept at the start
  for (off_t at = 0;;) {
    if (state && state->stopped()) return true;  // the rewrite ends at once, untouched
    const ssize_t n = ::pread(fd, data + held, block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;
    if (n == 0) return false;
    at += n;
    const size_t size = held + static_cast<size_t>(n);
    const char* text = data;
    if (ignoreCase) {
      platform::AsciiLowerCopy(std::string_view(data, size), work.foldArea.data());
      text = work.foldArea.data();
    }
    for (uint32_t r = 0; r < request.rules.size(); ++r) {
      const ReplaceRule& rule = request.rules[r];
      if (rule.length1 > 0 &&
          ::memmem(text, size, ignoreCase ? rule.folded1 : rule.word1, rule.length1) != nullptr)
        return true;
    }
    held = std::min(keep, size);
    std::memmove(data, data + size - held, held);
  }
}

PendingRewrite::PendingRewrite(const char* path, const struct stat& old)
    : path_(path), device_(old.st_dev) {}

PendingRewrite::~PendingRewrite() {
  output_.discard();
  if (input_ >= 0) ::close(input_);
}

std::error_code PendingRewrite::commit(platform::CommitSync sync) {
  const bool committed = output_.commit(sync);
  ::close(input_);  // ends the lock that kept other rewrites of ours away
  input_ = -1;
  if (committed) return {};
  return output_.error() ? output_.error() : Reason(EIO);
}

std::error_code MakeBackup(platform::FileOutput& output, const char* backupPath) {
  struct stat st;
  if (::lstat(backupPath, &st) == 0 && S_ISDIR(st.st_mode))
    return platform::MakeError(platform::RewriteError::BackupIsDirectory);
  if (!output.keepBackup(backupPath))
    return output.error() ? output.error() : Reason(ENAMETOOLONG);
  return {};
}

Expected<uint32_t> RewriteTextIfChanged(const ReplaceRequest& request, FileWork& work,
                                        std::string_view input, std::string& output,
                                        const RunState* state) {
  output.clear();
  LineReader reader(input);
  Output out(output, input);
  Rewriter rewriter(request, work, reader, out, NewContentLimit(input.size()), state);
  const uint32_t changes = rewriter.run();
  if (const std::error_code error = rewriter.error() ? rewriter.error() : out.error()) {
    output = std::string();  // what was built of it goes
    return Unexpected(error);
  }
  return changes;
}

Expected<uint32_t> ReplaceInText(const ReplaceRequest& request, FileWork& work,
                                 std::string_view input, std::string& output) {
  Expected<uint32_t> changes = RewriteTextIfChanged(request, work, input, output);
  if (changes && *changes == 0) output.assign(input);  // every byte written was the input's own
  return changes;
}

Expected<uint32_t> ReplaceInText(const ReplaceRequest& request, std::string_view input,
                                 std::string& output) {
  std::unique_ptr<FileWork> work(new (std::nothrow) FileWork);
  if (!work || !work->reserve()) return Unexpected(Reason(ENOMEM));
  return ReplaceInText(request, *work, input, output);
}

Expected<Rewritten> RewriteOpenFile(const RunState& state, FileWork& work, const char* path,
                                    const char* backupPath, int fd, const struct stat& st) {
  NewFile newFile(path, fd, st);
  LineReader reader(fd, work.readArea, kReadBufferSize);
  Output out(newFile, fd, work.writeBuffer, sizeof work.writeBuffer);
  Rewriter rewriter(state.request, work, reader, out,
                    NewContentLimit(static_cast<uint64_t>(st.st_size)), &state);
  const uint32_t changes = rewriter.run();
  if (const std::error_code error = rewriter.error()) out.fail(error);
  bool written = !out.error();
  if (changes > 0) written = out.flush() && newFile.made();  // made even when it ends up empty
  if (reader.failed() || !written) {
    std::error_code reason = out.error() ? out.error() : newFile.error();
    if (reader.failed()) reason = reader.error();
    newFile.discard();
    ::close(fd);
    return Unexpected(reason ? reason : Reason(EIO));
  }
  if (changes == 0) {
    newFile.discard();  // the file was never touched
    ::close(fd);
    return Rewritten{};
  }
  std::unique_ptr<PendingRewrite> pending = newFile.take();  // the input and its lock go with it
  platform::FileOutput& target = pending->output();
  // The new file takes the old one's extended attributes (its ACLs among them); then the commit
  // moves it in only while the file is still the one that was read; the old content stays under
  // the file's own name until the new one replaces it.
  platform::CopyExtendedAttributes(fd, target.descriptor());
  target.expect(platform::FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim});
  target.journal(state.journal);  // the commit is recorded before the move
  target.inject(state.fault);
  if (state.keepsBackups())
    if (const std::error_code refused = MakeBackup(target, backupPath))
      return Unexpected(refused);  // the pending rewrite goes: temporary removed, input closed
  return Rewritten{changes, std::move(pending)};
}

}  // namespace lyr::replace
