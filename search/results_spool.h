// lyrgrep's results text written as the results come, without holding them in memory.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/printer.h"
#include "search/search_sink.h"

namespace lyr::search {

// A search sink that writes to `out` exactly what WriteModelText writes for a ModelSink that
// got the same events: the caption line as soon as the run starts (flushed) when
// `captionAtOnce` (else with the rest: an output file that is itself searched must still be
// empty during the run), and at finish() the status line and the file items in the order of the
// results tree (platform/item_order.h), each followed by its line or offset items. The status
// line comes before the items but is known only at the end, so the items go to `spool` (a temporary
// file open for update) as they come and are copied out at the end: memory holds one entry per
// matching file (its path and item text), never its lines. When a write to `out` fails, the
// next result event says stop (a closed pipe ends the run at once); when `out` is a pipe or a
// socket whose reader has gone, a file's end says stop within a few files, and a file's lines
// within a few megabytes of them (errno EPIPE).
class SpoolSink : public SearchSink {
 public:
  SpoolSink(std::FILE* out, std::FILE* spool, bool captionAtOnce);
  bool fileFound(std::string_view path) override;
  bool lineMatched(int32_t number, std::string_view text) override;
  // Each line item after three blanks, cut as WriteItemLine cuts it, and '\n'.
  std::unique_ptr<LinePrinter> linePrinter() const override;
  bool printedLines(std::string_view text, int32_t count) override;
  bool offsetMatched(uint64_t offset) override;
  bool fileEnded(std::string_view path, int32_t count, MatchUnit unit) override;
  void runStarted(const SearchQuery& query) override;
  void runEnded(RunEnd end, const SearchCounts& counts) override;

  // Writes the caption line if the run gave none, the status line and the items. False when a
  // write failed (errno says why).
  bool finish();

 private:
  // A matching file: its path and its current item text in texts_, its items in the spool.
  struct FileEntry {
    size_t pathAt = 0;
    uint32_t pathLength = 0;
    size_t textAt = 0;
    uint32_t textLength = 0;
    long itemsAt = 0;
    long itemsEnd = -1;  // -1 while the file is being reported
  };
  std::string_view path(const FileEntry& e) const {
    return {texts_.data() + e.pathAt, e.pathLength};
  }
  std::string_view text(const FileEntry& e) const {
    return {texts_.data() + e.textAt, e.textLength};
  }
  bool item(std::string_view text);
  // Keeps the reason of a failed write; returns false.
  bool fail() {
    if (!failed_) error_ = errno;
    failed_ = true;
    return false;
  }
  std::vector<uint32_t> treeOrder() const;
  bool copyItems(const FileEntry& e, char* buffer, size_t size);

  // Whether out_ is a pipe or socket nobody reads any more (looked at every few files, at a
  // file's end, or every few megabytes of a file's lines).
  bool readerGone(bool fileEnd);

  std::FILE* out_;
  std::FILE* spool_;
  long spoolAt_;          // where the next item goes in spool_ (-1: unknown)
  bool pipeOut_ = false;  // out_ is a pipe or a socket
  uint32_t ended_ = 0;    // files ended
  long lookedAt_ = 0;     // spoolAt_ when the reader was last looked for
  const bool captionAtOnce_;
  bool captionWritten_ = false;
  std::string caption_;  // until it is written
  bool failed_ = false;  // a write to out_ or spool_ failed
  int error_ = 0;        // why (an errno value)
  SearchQuery query_;    // the run's, for its end text
  std::string status_;
  std::string texts_;  // the paths and item texts of the entries, one after the other
  std::vector<FileEntry> files_;
  ItemTexts itemTexts_;
};

}  // namespace lyr::search
