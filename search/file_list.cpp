// The walk of the base directory into the list of matching files.
#include "search/file_list.h"

#include "lyrkit/lyrkit.h"
#include "platform/dir_walk.h"
#include "search/search_sink.h"
#include "search/tree_walk.h"

namespace lyr::search {

namespace {

class QuietSink : public SearchSink {
 public:
  bool lineMatched(int32_t, std::string_view) override { return true; }
};

// The list's part of the walk: progress for every directory entry, which directories are entered,
// which files are listed.
class ListVisitor : public platform::WalkVisitor {
 public:
  ListVisitor(SearchState* state, SearchSink& sink, ListedPathSink* to)
      : state_(state), sink_(sink), to_(to) {}

  platform::WalkStep visit(const platform::WalkEntry& entry) override {
    // The user's Stop waits for the list; a window that closes does not.
    if (state_->abandoned()) return platform::WalkStep::Quit;
    if (entry.isDirectory) {
      if (!to_) sink_.directoryEntries(1);
      if (!(state_->query.flags & kRecurse) || entry.name[0] == '.')
        return platform::WalkStep::Skip;
      if (entry.directory.size() + entry.name.size() >= kPathSize - 1) {
        sink_.pathTooLong(entry.directory, entry.name);
        return platform::WalkStep::Skip;
      }
      return platform::WalkStep::Continue;
    }
    const char* name = entry.name.data();
    if (DoesStrMatchMask(name, state_->query.fileMask, 1) != 0 &&
        DoesStrMatchMask(name, state_->query.excludeMask, 1) == 0) {
      ++count_;
      if (to_)
        return to_->listed(entry.directory, entry.name) ? platform::WalkStep::Continue
                                                        : platform::WalkStep::Quit;
      std::fwrite(entry.directory.data(), 1, entry.directory.size(), state_->listFile);
      std::fwrite(name, 1, entry.name.size() + 1, state_->listFile);  // with its NUL
    }
    return platform::WalkStep::Continue;
  }

  platform::WalkStep unlistable(std::string_view directory, std::error_code reason) override {
    sink_.directoryFailed(directory, reason);
    return platform::WalkStep::Continue;
  }

  int32_t count() const { return count_; }

 private:
  SearchState* state_;
  SearchSink& sink_;
  ListedPathSink* to_;  // null: the list file
  int32_t count_ = 0;
};

}  // namespace

int32_t BuildFileList(SearchState* state, const char* directory) {
  if (!state->listFile) return 0;
  QuietSink quiet;
  ListVisitor visitor(state, state->sink ? *state->sink : quiet, nullptr);
  platform::WalkDirectory(directory, visitor);
  return visitor.count();
}

int32_t BuildFileList(SearchState* state, const char* directory, ListedPathSink& to, int listers) {
  QuietSink quiet;
  ListVisitor visitor(state, state->sink ? *state->sink : quiet, &to);
  // The directories the visitor enters, as far as a name tells.
  const bool recurse = (state->query.flags & kRecurse) != 0;
  const EnterGuess guess = [recurse](std::string_view dir, std::string_view name) {
    return recurse && name[0] != '.' && dir.size() + name.size() < kPathSize - 1;
  };
  WalkListedAhead(directory, visitor, guess, listers);
  return visitor.count();
}

bool ReadListedPath(std::FILE* list, char* buffer, size_t size) {
  size_t n = 0;
  int c;
  while ((c = getc_unlocked(list)) != EOF) {  // the list is read by one thread
    if (c == '\0') {
      buffer[n] = '\0';
      return true;
    }
    if (n + 1 < size) buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = '\0';
  return n > 0;
}

}  // namespace lyr::search
