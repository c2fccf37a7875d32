// The walk of the base directory into the list of matching files.
#include "search/file_list.h"

#include <string>

#include "platform/dir_walk.h"
#include "search/search_sink.h"
#include "search/tree_walk.h"
#include "select/selection.h"

namespace lyr::search {

namespace {

class QuietSink : public SearchSink {
 public:
  bool lineMatched(int32_t, std::string_view) override { return true; }
};

// The list's part of the walk: progress for every directory entry, the selection of the
// directories entered and the files listed, and the links it leaves.
class ListVisitor : public platform::WalkVisitor {
 public:
  ListVisitor(SearchState* state, const char* directory, SearchSink& sink, ListedPathSink* to)
      : state_(state), sink_(sink), to_(to), selection_(directory, RulesOf(state->query)) {}

  // The rules of the query's selection: its masks and recursion; links out are followed only
  // when asked.
  static select::SelectionRules RulesOf(const SearchQuery& query) {
    select::SelectionRules rules;
    rules.fileMask = query.fileMask;
    rules.excludeMask = query.excludeMask;
    rules.recurse = (query.flags & kRecurse) != 0;
    rules.enterLinksOut = rules.takeLinksOut = (query.flags & kFollowLinks) != 0;
    return rules;
  }

  // Whether the walk is expected to enter `name` of `directory`, from the name alone.
  bool mayEnter(std::string_view directory, std::string_view name) const {
    return selection_.mayEnter(name) && directory.size() + name.size() < kPathSize - 1;
  }

  platform::WalkStep visit(const platform::WalkEntry& entry) override {
    // The user's Stop waits for the list; a window that closes does not.
    if (state_->abandoned()) return platform::WalkStep::Quit;
    if (entry.isDirectory) {
      if (!to_) sink_.directoryEntries(1);
      if (entry.name == "." || entry.name == "..") return platform::WalkStep::Skip;
      const select::DirectoryChoice choice = selection_.directory(entry);
      if (choice == select::DirectoryChoice::kLinkLeaves) skipLink(entry);
      if (choice != select::DirectoryChoice::kEnter) return platform::WalkStep::Skip;
      if (entry.directory.size() + entry.name.size() >= kPathSize - 1) {
        sink_.pathTooLong(entry.directory, entry.name);
        return platform::WalkStep::Skip;
      }
      return platform::WalkStep::Continue;
    }
    switch (selection_.file(entry, target_)) {
      case select::FileChoice::kTake:
      case select::FileChoice::kLinkInside:
      case select::FileChoice::kLinkOut:
        break;  // listed under its own path
      case select::FileChoice::kLinkLeaves:
        skipLink(entry);
        return platform::WalkStep::Continue;
      default:
        return platform::WalkStep::Continue;
    }
    ++count_;
    if (to_)
      return to_->listed(entry.directory, entry.name) ? platform::WalkStep::Continue
                                                      : platform::WalkStep::Quit;
    std::fwrite(entry.directory.data(), 1, entry.directory.size(), state_->listFile);
    std::fwrite(entry.name.data(), 1, entry.name.size() + 1, state_->listFile);  // with its NUL
    return platform::WalkStep::Continue;
  }

  platform::WalkStep entering(std::string_view, const platform::DirIdentity& identity) override {
    return selection_.firstVisit(identity) ? platform::WalkStep::Continue
                                           : platform::WalkStep::Skip;
  }

  platform::WalkStep unlistable(std::string_view directory, std::error_code reason) override {
    sink_.directoryFailed(directory, reason);
    return platform::WalkStep::Continue;
  }

  int32_t count() const { return count_; }

 private:
  void skipLink(const platform::WalkEntry& entry) {
    ++state_->skippedLinks;
    path_.assign(entry.directory).append(entry.name);
    sink_.linkSkipped(path_);
  }

  SearchState* state_;
  SearchSink& sink_;
  ListedPathSink* to_;  // null: the list file
  select::Selection selection_;
  int32_t count_ = 0;
  std::string target_;  // the file a link leads to (the list keeps the link's own path)
  std::string path_;
};

}  // namespace

int32_t BuildFileList(SearchState* state, const char* directory) {
  if (!state->listFile) return 0;
  QuietSink quiet;
  ListVisitor visitor(state, directory, state->sink ? *state->sink : quiet, nullptr);
  platform::WalkDirectory(directory, visitor);
  return visitor.count();
}

int32_t BuildFileList(SearchState* state, const char* directory, ListedPathSink& to, int listers) {
  QuietSink quiet;
  ListVisitor visitor(state, directory, state->sink ? *state->sink : quiet, &to);
  // The directories the visitor enters, as far as a name tells.
  const EnterGuess guess = [&visitor](std::string_view dir, std::string_view name) {
    return visitor.mayEnter(dir, name);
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
