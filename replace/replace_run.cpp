// The replace run: the walk of the tree, the selection of files and the final message.
#include "replace/replace_run.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include "lyrkit/lyrkit.h"
#include "platform/dir_walk.h"
#include "platform/paths.h"
#include "replace/replace_engine.h"
#include "replace/replace_sink.h"

namespace lyr::replace {

namespace {

constexpr const char* kEndOfReplace = "End of replace";

// Stores a walk's result in `status` unless a stop (or another end) came first.
void StoreResult(ReplaceRequest& request, ReplaceStatus result) {
  ReplaceStatus expected = ReplaceStatus::Running;
  request.status.compare_exchange_strong(expected, result);
}

bool IsSelected(const ReplaceRequest& request, const char* name) {
  return DoesStrMatchMask(name, request.fileMask, 1) != 0 &&
         DoesStrMatchMask(name, request.excludeMask, 1) == 0;
}

ReplaceStatus ListingFailure(std::error_code reason) {
  if (reason == std::errc::not_enough_memory) return ReplaceStatus::NoMemory;
  if (reason == std::errc::no_such_file_or_directory || reason == std::errc::not_a_directory)
    return ReplaceStatus::DirNotFound;
  return ReplaceStatus::DirError;
}

// The run's part of the walk: which directories are entered, which files are rewritten, and the
// directory that ends the run because it can't be listed.
class ReplaceVisitor : public platform::WalkVisitor {
 public:
  explicit ReplaceVisitor(ReplaceRequest& request) : request_(request) {}

  platform::WalkStep visit(const platform::WalkEntry& entry) override {
    if (request_.status.load() == ReplaceStatus::UserStop) return platform::WalkStep::Quit;
    if (entry.isDirectory)
      return recurse_ && entry.name[0] != '.' ? platform::WalkStep::Continue
                                              : platform::WalkStep::Skip;
    if (IsSelected(request_, entry.name.data())) {
      request_.fileCount.fetch_add(1);
      ReplaceInFile(request_, entry.directory.data(), entry.name.data());
    }
    return platform::WalkStep::Continue;
  }

  platform::WalkStep unlistable(std::string_view directory, std::error_code reason) override {
    failure_ = ListingFailure(reason);
    if (request_.sink) request_.sink->directoryFailed(directory, reason);  // the run ends anyway
    return platform::WalkStep::Quit;
  }

  // Running, or the status of the directory that could not be listed.
  ReplaceStatus failure() const { return failure_; }

 private:
  ReplaceRequest& request_;
  const bool recurse_ = (request_.options & kReplaceRecurse) != 0;
  ReplaceStatus failure_ = ReplaceStatus::Running;
};

}  // namespace

ReplaceStatus ReplaceInDirectory(ReplaceRequest& request, std::string_view directory) {
  ReplaceStatus unstarted = ReplaceStatus::NotStarted;  // a walk called on its own is running
  request.status.compare_exchange_strong(unstarted, ReplaceStatus::Running);
  ReplaceVisitor visitor(request);
  platform::WalkDirectory(directory, visitor);
  if (visitor.failure() != ReplaceStatus::Running) StoreResult(request, visitor.failure());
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
