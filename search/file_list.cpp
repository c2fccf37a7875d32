// The walk of the base directory into the list of matching files.
#include "search/file_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lyrkit/lyrkit.h"
#include "platform/dir_list.h"
#include "search/search_sink.h"

namespace lyr::search {

namespace {

class QuietSink : public SearchSink {
 public:
  bool lineMatched(int32_t, std::string_view) override { return true; }
};

// `ancestors` holds the directories being walked above this one: a directory met again through a
// link is not walked a second time, so a link loop ends at once.
int32_t Walk(SearchState* state, SearchSink& sink, const char* directory,
             std::vector<platform::DirIdentity>& ancestors) {
  platform::DirIdentity self;
  const bool known = platform::IdentifyDirectory(directory, self);
  if (known && std::find(ancestors.begin(), ancestors.end(), self) != ancestors.end()) return 0;
  platform::DirListing listing(directory);
  if (!listing.ok()) return 0;
  if (known) ancestors.push_back(self);
  const size_t dirLength = std::strlen(directory);
  int32_t count = 0;
  platform::DirEntry entry;
  while (listing.next(entry)) {
    // The user's Stop waits for the list; a window that closes does not.
    if (state->abandoned()) break;
    if (entry.isDirectory) {
      sink.stepProgress(1);
      if (!(state->query.flags & kRecurse) || entry.name[0] == '.') continue;
      if (dirLength + entry.name.size() >= kPathSize - 1) {
        sink.messageBox("file name too long", "Lyrgrep error", kMbOk | kMbIconError);
        continue;
      }
      char sub[kPathSize];
      std::memcpy(sub, directory, dirLength);
      std::memcpy(sub + dirLength, entry.name.data(), entry.name.size());
      sub[dirLength + entry.name.size()] = '/';
      sub[dirLength + entry.name.size() + 1] = '\0';
      count += Walk(state, sink, sub, ancestors);
      continue;
    }
    const char* name = entry.name.c_str();
    if (DoesStrMatchMask(name, state->query.fileMask, 1) != 0 &&
        DoesStrMatchMask(name, state->query.excludeMask, 1) == 0) {
      std::fwrite(directory, 1, dirLength, state->listFile);
      std::fwrite(name, 1, entry.name.size() + 1, state->listFile);  // with its NUL
      ++count;
    }
  }
  if (known) ancestors.pop_back();
  return count;
}

}  // namespace

int32_t BuildFileList(SearchState* state, const char* directory) {
  if (!state->listFile) return 0;
  QuietSink quiet;
  std::vector<platform::DirIdentity> ancestors;
  return Walk(state, state->sink ? *state->sink : quiet, directory, ancestors);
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
