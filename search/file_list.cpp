// The walk of the base directory into the list of matching files.
#include "search/file_list.h"

#include "lyrkit/lyrkit.h"
#include "platform/dir_walk.h"
#include "search/search_sink.h"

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
  ListVisitor(SearchState* state, SearchSink& sink) : state_(state), sink_(sink) {}

  platform::WalkStep visit(const platform::WalkEntry& entry) override {
    // The user's Stop waits for the list; a window that closes does not.
    if (state_->abandoned()) return platform::WalkStep::Quit;
    if (entry.isDirectory) {
      sink_.stepProgress(1);
      if (!(state_->query.flags & kRecurse) || entry.name[0] == '.')
        return platform::WalkStep::Skip;
      if (entry.directory.size() + entry.name.size() >= kPathSize - 1) {
        sink_.messageBox("file name too long", "Lyrgrep error", kMbOk | kMbIconError);
        return platform::WalkStep::Skip;
      }
      return platform::WalkStep::Continue;
    }
    const char* name = entry.name.data();
    if (DoesStrMatchMask(name, state_->query.fileMask, 1) != 0 &&
        DoesStrMatchMask(name, state_->query.excludeMask, 1) == 0) {
      std::fwrite(entry.directory.data(), 1, entry.directory.size(), state_->listFile);
      std::fwrite(name, 1, entry.name.size() + 1, state_->listFile);  // with its NUL
      ++count_;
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
  int32_t count_ = 0;
};

}  // namespace

int32_t BuildFileList(SearchState* state, const char* directory) {
  if (!state->listFile) return 0;
  QuietSink quiet;
  ListVisitor visitor(state, state->sink ? *state->sink : quiet);
  platform::WalkDirectory(directory, visitor);
  return visitor.count();
}

bool ReadListedPath(std::FILE* list, char* buffer, size_t size) {
  size_t n = 0;
  int c;
  while ((c = std::getc(list)) != EOF) {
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
