// Streaming text into and out of the rich text view in portions, through a callback.
#include "editor/rich_stream.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/rtf_reader.h"

namespace lyr::editor {

bool StreamIn(ui::RichText& view, StreamFormat format, StreamCallback callback, void* cookie,
              long portion) {
  // A zero or negative portion would give an empty buffer or a huge size after the cast.
  portion = std::max(portion, 1L);
  std::vector<char> buffer(static_cast<size_t>(portion));
  std::string received;
  bool ok = true;
  for (;;) {
    long done = 0;
    if (callback(cookie, buffer.data(), portion, &done) != 0) {
      ok = false;
      break;
    }
    // A negative count becomes 0 and ends the stream like an empty portion.
    done = std::clamp(done, 0L, portion);
    if (done == 0) break;
    received.append(buffer.data(), static_cast<size_t>(done));
  }
  // Parsed only when everything has arrived, since a portion may end in the middle of a control
  // word.
  if (format == SF_RTF) {
    std::vector<ui::TextRun> runs = ui::ReadRtf(received);
    for (ui::TextRun& run : runs) {  // the view's fixed-pitch font shows every run
      run.face.clear();
      run.pointSize = 0;
    }
    view.setContent(runs);
  } else if (received.empty()) {
    view.setContent({});
  } else {
    ui::TextRun run;
    run.text = std::move(received);
    view.setContent({std::move(run)});
  }
  return ok;
}

bool StreamOut(const ui::RichText& view, StreamCallback callback, void* cookie, long portion) {
  portion = std::max(portion, 1L);
  std::string text = view.plainText();
  size_t at = 0;
  // An empty view makes no call to the callback and succeeds, leaving nothing written.
  while (at < text.size()) {
    // At the default portion, 10000 bytes go out as 4096, 4096 and 1808.
    const long size = static_cast<long>(std::min(text.size() - at, static_cast<size_t>(portion)));
    long done = 0;
    // Taking nothing has to fail: `at` would not advance and the loop would never end.
    if (callback(cookie, text.data() + at, size, &done) != 0 || done <= 0) return false;
    // The cap keeps `at` within the text when the callback reports more than it was given.
    at += static_cast<size_t>(std::min(done, size));
  }
  return true;
}

}  // namespace lyr::editor
