// Streaming text into and out of the rich text view in portions, through a callback.
#pragma once

#include <cstdint>

#include "platform/ui/controls.h"

namespace lyr::editor {

enum StreamFormat : uint32_t {
  SF_TEXT = 0x1,  // plain bytes, taken as they are
  SF_RTF = 0x2,   // RTF of the subset ui::ReadRtf reads
};

// Called for each portion: StreamIn asks for at most `size` bytes in `buffer` and reads the count
// handed over from `*done`; StreamOut hands `size` bytes in `buffer` and reads the count taken from
// `*done`. A non-zero result is a failure and ends the stream.
using StreamCallback = int (*)(void* cookie, char* buffer, long size, long* done);

// The portion size of the view when the caller does not choose one.
constexpr long kStreamPortion = 4096;

// Fills `view` with what `callback` hands over: asks for portions of `portion` bytes until a
// portion is empty or the callback fails, then sets the whole content at once (SF_RTF read as
// RTF, SF_TEXT as one plain run). A callback that hands over more than asked is cut to the size
// asked. Returns false when the callback failed (the view then shows what had arrived).
bool StreamIn(ui::RichText& view, StreamFormat format, StreamCallback callback, void* cookie,
              long portion = kStreamPortion);

// Hands the view's whole plain text to `callback` in portions of at most `portion` bytes, in
// order; a portion not taken whole is offered again from where it stopped. Returns false when
// the callback failed or took nothing.
bool StreamOut(const ui::RichText& view, StreamCallback callback, void* cookie,
               long portion = kStreamPortion);

}  // namespace lyr::editor
