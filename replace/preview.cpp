// Preview runs and apply runs: the engine's hook that reads a file whole and writes nothing.
#include "replace/preview.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "replace/replace_engine.h"

namespace lyr::replace {

namespace {

class PreviewCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "preview"; }
  std::string message(int value) const override {
    switch (static_cast<PreviewError>(value)) {
      case PreviewError::ChangedSincePreview:
        return "the file changed since the preview";
    }
    return "unknown preview error";
  }
};

std::error_code Reason(int error) { return std::error_code(error, std::generic_category()); }

// Reads the open file `fd` whole into result.oldBytes (not cleared first; the storage grows past
// the size the file had when it was opened if it must); empty, or why it can't be read (ENOMEM
// when it can't be held).
std::error_code ReadWhole(int fd, const struct stat& st, PreviewResult& result) {
  size_t room = static_cast<size_t>(st.st_size) + 1;  // one more: the end is seen in one read
  result.oldBytes.reset(new (std::nothrow) char[room]);
  result.oldSize = 0;
  if (!result.oldBytes) return Reason(ENOMEM);
  for (;;) {
    if (result.oldSize == room) {
      std::unique_ptr<char[]> bigger(new (std::nothrow) char[room * 2]);
      if (!bigger) return Reason(ENOMEM);
      std::memcpy(bigger.get(), result.oldBytes.get(), result.oldSize);
      result.oldBytes = std::move(bigger);
      room *= 2;
    }
    const ssize_t n = ::pread(fd, result.oldBytes.get() + result.oldSize, room - result.oldSize,
                              static_cast<off_t>(result.oldSize));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Reason(errno);
    if (n == 0) return {};
    result.oldSize += static_cast<size_t>(n);
  }
}

}  // namespace

std::error_code MakeError(PreviewError error) {
  static const PreviewCategory category;
  return std::error_code(static_cast<int>(error), category);
}

PreviewRecord::Stamp PreviewRecord::StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool PreviewRecord::Stamp::operator==(const Stamp& o) const {
  return device == o.device && inode == o.inode && size == o.size &&
         modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
         changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
}

void PreviewRecord::note(const std::string& path, const struct stat& st) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.insert_or_assign(path, StampOf(st));
}

bool PreviewRecord::unchanged(const std::string& path, const struct stat& st) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = files_.find(path);
  return it != files_.end() && it->second == StampOf(st);
}

size_t PreviewRecord::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_.size();
}

PreviewResult PreviewFile(const RunState& state, FileWork& work, const char* path, int fd,
                          const struct stat& st) {
  const ReplaceRequest& request = state.request;
  PreviewResult result;
  if (request.previewMode == PreviewMode::Off) return result;
  if (request.previewMode == PreviewMode::Apply && state.previewRecord &&
      state.previewRecord->unchanged(path, st))
    return result;
  result.handled = true;
  // Reading leaves the access time as it was where the file is ours (else the flag is refused).
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NOATIME);
  if ((result.failure = ReadWhole(fd, st, result))) return result;
  const Expected<uint32_t> changes =
      RewriteTextIfChanged(request, work, result.oldText(), result.newText, &state);
  if (!changes) {
    result.failure = changes.error();
    return result;
  }
  result.changes = *changes;
  if (request.previewMode == PreviewMode::Apply) {
    if (result.changes > 0) result.failure = MakeError(PreviewError::ChangedSincePreview);
    result.changes = 0;
  } else if (state.previewRecord) {
    state.previewRecord->note(path, st);
  }
  if (result.changes == 0) {
    result.oldBytes.reset();
    result.newText = std::string();
  }
  return result;
}

}  // namespace lyr::replace
