// The replace run: the walk of the tree, the selection of files and the final message.
#include "replace/replace_run.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "lyrkit/lyrkit.h"
#include "platform/dir_list.h"
#include "platform/file_output.h"
#include "platform/paths.h"
#include "replace/replace_engine.h"
#include "replace/replace_sink.h"

namespace lyr::replace {

namespace {

constexpr const char* kEndOfReplace = "End of replace";
constexpr char kDirectoryMark = 'd';
constexpr char kFileMark = 'f';

// Stores a walk's result in `status` unless a stop (or another end) came first.
void StoreResult(ReplaceRequest& request, ReplaceStatus result) {
  ReplaceStatus expected = ReplaceStatus::Running;
  request.status.compare_exchange_strong(expected, result);
}

bool IsSelected(const ReplaceRequest& request, const char* name) {
  return DoesStrMatchMask(name, request.fileMask, 1) != 0 &&
         DoesStrMatchMask(name, request.excludeMask, 1) == 0;
}

ReplaceStatus ListingFailure(int error, const std::string& directory) {
  if (error == ENOMEM) return ReplaceStatus::NoMemory;
  if (error == ENOENT || error == ENOTDIR || (error == 0 && !platform::FileExists(directory)))
    return ReplaceStatus::DirNotFound;
  return ReplaceStatus::DirError;
}

}  // namespace

ReplaceStatus ReplaceInDirectory(ReplaceRequest& request, std::string_view directory) {
  ReplaceStatus unstarted = ReplaceStatus::NotStarted;  // a walk called on its own is running
  request.status.compare_exchange_strong(unstarted, ReplaceStatus::Running);
  const std::string dir = platform::WithSeparator(std::string(directory));
  // The listing is read whole first, so files the run makes (backups, temporaries) are never
  // taken for the user's.
  const size_t first = request.walkNames.size();
  {
    errno = 0;
    platform::DirListing listing(dir);
    if (!listing.ok()) return ListingFailure(errno, dir);
    platform::DirEntry entry;
    while (listing.next(entry)) {
      request.walkNames.push_back(entry.isDirectory ? kDirectoryMark : kFileMark);
      request.walkNames.append(entry.name);
      request.walkNames.push_back('\0');
    }
  }
  const size_t last = request.walkNames.size();

  // A directory reached again through a link is not walked twice.
  platform::DirIdentity id;
  const bool known = platform::IdentifyDirectory(dir, id);
  if (known && std::find(request.walkStack.begin(), request.walkStack.end(), id) !=
                   request.walkStack.end()) {
    request.walkNames.resize(first);
    return request.status.load();
  }
  if (known) request.walkStack.push_back(id);

  const bool recurse = (request.options & kReplaceRecurse) != 0;
  for (size_t at = first; at < last;) {
    if (request.status.load() == ReplaceStatus::UserStop) break;
    const char mark = request.walkNames[at];
    const size_t nameAt = at + 1;
    const size_t nameLength = std::strlen(request.walkNames.c_str() + nameAt);
    at = nameAt + nameLength + 1;
    if (mark == kDirectoryMark) {
      if (!recurse || request.walkNames[nameAt] == '.') continue;
      const std::string sub = dir + (request.walkNames.c_str() + nameAt);
      const ReplaceStatus result = ReplaceInDirectory(request, sub);
      if (result != ReplaceStatus::Running) {
        StoreResult(request, result);
        break;
      }
      continue;
    }
    const char* name = request.walkNames.c_str() + nameAt;
    if (!IsSelected(request, name)) continue;
    request.fileCount.fetch_add(1);
    ReplaceInFile(request, dir.c_str(), name);
  }
  if (known) request.walkStack.pop_back();
  request.walkNames.resize(first);
  return request.status.load();
}

void StopReplace(ReplaceRequest& request) { request.status.store(ReplaceStatus::UserStop); }

ReplaceStatus RunReplace(ReplaceRequest& request) {
  const size_t dirLength = std::strlen(request.baseDir);
  if ((dirLength == 0 || request.baseDir[dirLength - 1] != platform::kSeparator) &&
      dirLength + 1 < sizeof request.baseDir) {
    request.baseDir[dirLength] = platform::kSeparator;
    request.baseDir[dirLength + 1] = '\0';
  }
  ReplaceSink* sink = request.sink;
  // A title too long for the buffer is cut (the run itself uses the whole directory).
  if (std::snprintf(request.messageBuffer, sizeof request.messageBuffer, "replace in %s%s",
                    request.baseDir, request.fileMask) < 0)
    request.messageBuffer[0] = '\0';
  if (sink && !sink->setTitle(request.messageBuffer)) StopReplace(request);
  if (sink && !sink->setStatusText("Replace in process")) StopReplace(request);

  ReplaceStatus before = request.status.load();
  while (before != ReplaceStatus::UserStop &&
         !request.status.compare_exchange_weak(before, ReplaceStatus::Running)) {
  }
  request.fileCount.store(0);
  request.wordCount.store(0);
  request.walkNames.clear();
  request.walkStack.clear();

  ReplaceStatus result = ReplaceStatus::UserStop;
  if (request.status.load() != ReplaceStatus::UserStop) {
    result = ReplaceInDirectory(request, request.baseDir);
    StoreResult(request, result);
    result = request.status.load();
  }
  const unsigned words = request.wordCount.load();
  const unsigned files = request.fileCount.load();
  char* message = request.lineBuffer;
  const size_t size = sizeof request.lineBuffer;
  switch (result) {
    case ReplaceStatus::Running:
      std::snprintf(message, size, "%s. %u word(s) processed in %u file(s).", kEndOfReplace, words,
                    files);
      break;
    case ReplaceStatus::UserStop:
      std::snprintf(message, size, "%s, %s. %u word(s) processed in %u file(s).", kEndOfReplace,
                    "user stop", words, files);
      break;
    default:
      std::snprintf(message, size, "%s. ERROR !%i!, pas forcement grave!", kEndOfReplace,
                    static_cast<int>(result));
      break;
  }
  if (sink) sink->setStatusText(message);
  return result;
}

}  // namespace lyr::replace
