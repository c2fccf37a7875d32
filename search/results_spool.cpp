// lyrgrep's results text through a temporary file, and the order of its file items.
#include "search/results_spool.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

#include "platform/ascii.h"
#include "platform/item_order.h"

namespace lyr::search {

namespace {

// Whether `first`, which sorts right before `second`, is one of the pairs for which inserting
// bare paths among finished item texts ("path, N ligne(s).") does not give the sorted order:
// `first` is `second` without regard to case, or a beginning of it followed by a byte that
// sorts before or at the ',' of an item text.
bool BreaksTheOrder(std::string_view first, std::string_view second) {
  if (first.size() > second.size()) return false;
  for (size_t i = 0; i < first.size(); ++i) {
    if (platform::AsciiLower(static_cast<unsigned char>(first[i])) !=
        platform::AsciiLower(static_cast<unsigned char>(second[i])))
      return false;
  }
  return first.size() == second.size() || static_cast<unsigned char>(second[first.size()]) <= ',';
}

}  // namespace

SpoolSink::SpoolSink(std::FILE* out, std::FILE* spool, bool captionAtOnce)
    : out_(out), spool_(spool), spoolAt_(std::ftell(spool)), captionAtOnce_(captionAtOnce) {
  struct stat st;
  pipeOut_ = ::fstat(::fileno(out), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool SpoolSink::readerGone(bool fileEnd) {
  // Looked at every few files, and every few megabytes in a large file.
  constexpr uint32_t kFilesBetweenLooks = 32;
  constexpr long kBytesBetweenLooks = long{4} << 20;
  if (!pipeOut_) return false;
  if (fileEnd ? ++ended_ % kFilesBetweenLooks != 0 : spoolAt_ - lookedAt_ < kBytesBetweenLooks)
    return false;
  lookedAt_ = spoolAt_;
  // A pipe whose read end is closed polls as an error for its writer.
  struct pollfd p = {::fileno(out_), 0, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

void SpoolSink::runEnded(RunEnd end, const SearchCounts& counts) {
  char text[kTextBufferSize];
  status_.assign(FormatRunEndText(query_, end, counts, "", text, sizeof text));
}

void SpoolSink::runStarted(const SearchQuery& query) {
  query_ = query;
  if (captionWritten_) return;
  char header[kTextBufferSize];
  const std::string_view text = FormatSearchHeader(query, header, sizeof header);
  caption_.assign(text);
  if (!captionAtOnce_) return;
  captionWritten_ = true;
  if (!WriteCaptionLine(out_, text) || std::fflush(out_) != 0) fail();
}

bool SpoolSink::fileFound(std::string_view path) {
  if (failed_) return false;
  FileEntry e;
  e.pathAt = e.textAt = texts_.size();
  e.pathLength = e.textLength = static_cast<uint32_t>(path.size());
  texts_.append(ItemTexts::file(path));
  e.itemsAt = spoolAt_;
  if (e.itemsAt < 0) return fail();
  files_.push_back(e);
  return true;
}

bool SpoolSink::item(std::string_view text) {
  if (failed_ || files_.empty() || !WriteItemLine(spool_, text, true)) return fail();
  // What WriteItemLine wrote: three blanks, the text up to a NUL and the limit, a line feed.
  const size_t nul = text.find('\0');
  spoolAt_ += static_cast<long>(
      3 + std::min(nul == std::string_view::npos ? text.size() : nul, kItemTextLimit) + 1);
  if (readerGone(false)) {
    errno = EPIPE;
    return fail();
  }
  return true;
}

bool SpoolSink::lineMatched(int32_t number, std::string_view text) {
  return item(itemTexts_.line(number, text));
}

namespace {

class ItemLines : public LinePrinter {
 public:
  void print(std::string_view, int32_t number, std::string_view text, std::string& out) override {
    std::string_view item = texts_.line(number, text);
    if (item.size() > kItemTextLimit) item = item.substr(0, kItemTextLimit);
    out.append("   ").append(item).push_back('\n');
  }

 private:
  ItemTexts texts_;
};

}  // namespace

std::unique_ptr<LinePrinter> SpoolSink::linePrinter() const {
  return std::make_unique<ItemLines>();
}

bool SpoolSink::printedLines(std::string_view text, int32_t) {
  if (failed_ || files_.empty() || std::fwrite(text.data(), 1, text.size(), spool_) != text.size())
    return fail();
  spoolAt_ += static_cast<long>(text.size());
  if (readerGone(false)) {
    errno = EPIPE;
    return fail();
  }
  return true;
}

bool SpoolSink::offsetMatched(uint64_t offset) { return item(itemTexts_.offset(offset)); }

bool SpoolSink::fileEnded(std::string_view path, int32_t count, MatchUnit unit) {
  if (failed_ || files_.empty()) return fail();
  FileEntry& e = files_.back();
  const std::string_view end = itemTexts_.fileEnd(path, count, unit);
  e.textAt = texts_.size();
  e.textLength = static_cast<uint32_t>(end.size());
  texts_.append(end);
  e.itemsEnd = spoolAt_;
  if (readerGone(true)) {
    errno = EPIPE;
    return fail();
  }
  return true;
}

std::vector<uint32_t> SpoolSink::treeOrder() const {
  std::vector<uint32_t> order(files_.size());
  std::iota(order.begin(), order.end(), 0u);
  // A results tree puts each file item, when it is found, among the items of the files before
  // it (which have their final texts by then). Sorted by path, that is the same order unless
  // some pair of paths breaks it; then the insertions are made again one by one.
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    return platform::CompareItemTexts(path(files_[a]), path(files_[b])) < 0;
  });
  bool sorted = true;
  for (size_t i = 1; i < order.size() && sorted; ++i)
    sorted = !BreaksTheOrder(path(files_[order[i - 1]]), path(files_[order[i]]));
  if (sorted) return order;
  order.clear();
  for (uint32_t i = 0; i < files_.size(); ++i) {
    const size_t at = platform::SortedInsertIndex(
        order.size(), [&](size_t k) { return text(files_[order[k]]); }, path(files_[i]));
    order.insert(order.begin() + static_cast<ptrdiff_t>(at), i);
  }
  return order;
}

bool SpoolSink::copyItems(const FileEntry& e, char* buffer, size_t size) {
  long at = e.itemsAt;
  const long end = e.itemsEnd >= 0 ? e.itemsEnd : e.itemsAt;
  const int fd = ::fileno(spool_);
  while (at < end) {
    const size_t want = std::min(size, static_cast<size_t>(end - at));
    const ssize_t got = ::pread(fd, buffer, want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (std::fwrite(buffer, 1, static_cast<size_t>(got), out_) != static_cast<size_t>(got))
      return false;
    at += got;
  }
  return true;
}

bool SpoolSink::finish() {
  if (!captionWritten_ && !WriteCaptionLine(out_, caption_)) return false;
  captionWritten_ = true;
  if (failed_) {
    errno = error_;
    return false;
  }
  if (!WriteStatusLine(out_, status_)) return false;
  // The file being reported when the run ended at once has the items it got so far.
  if (!files_.empty() && files_.back().itemsEnd < 0) files_.back().itemsEnd = spoolAt_;
  if (std::fflush(spool_) != 0) return false;
  // The spool is this run's own unnamed file: mapped, its items are copied out without a read
  // per file. Where it cannot be mapped, they are read.
  const size_t spoolSize = spoolAt_ > 0 ? static_cast<size_t>(spoolAt_) : 0;
  void* map = spoolSize > 0 ? ::mmap(nullptr, spoolSize, PROT_READ, MAP_SHARED, ::fileno(spool_), 0)
                            : MAP_FAILED;
  constexpr size_t kCopySize = 1 << 20;
  std::unique_ptr<char[]> buffer(map == MAP_FAILED ? new char[kCopySize] : nullptr);
  bool written = true;
  size_t copied = 0;
  for (const uint32_t i : treeOrder()) {
    const FileEntry& e = files_[i];
    written = WriteItemLine(out_, text(e), false);
    if (written && map != MAP_FAILED) {
      const size_t size = static_cast<size_t>((e.itemsEnd >= 0 ? e.itemsEnd : e.itemsAt) - e.itemsAt);
      written = std::fwrite(static_cast<const char*>(map) + e.itemsAt, 1, size, out_) == size;
      // The pages copied stay in the cache but leave this process's memory now and then.
      copied += size;
      if (copied >= kCopySize * 8) {
        ::madvise(map, spoolSize, MADV_DONTNEED);
        copied = 0;
      }
    } else if (written) {
      written = copyItems(e, buffer.get(), kCopySize);
    }
    if (!written) break;
  }
  if (map != MAP_FAILED) {
    const int error = errno;
    ::munmap(map, spoolSize);
    errno = error;
  }
  return written;
}

}  // namespace lyr::search
