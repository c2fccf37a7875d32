// The narrow sink through which a search run reports: caption, status, progress, result items.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/message_codes.h"

namespace lyr::search {

// An opaque handle of a result item, chosen by the sink. kNoItem is never a real item.
using ItemId = std::uintptr_t;
constexpr ItemId kNoItem = 0;

// Message box styles and answers a run uses (the values the ports share).
using platform::kIdCancel;
using platform::kIdOk;
using platform::kMbIconError;
using platform::kMbOk;
using platform::kMbOkCancel;

// Receives every event of one run, on the run's thread. Only addItem() must be written; the
// other operations default to doing nothing (messageBox answers OK). A sink that forwards to
// another thread must have carried a call out (or dropped it) before it returns.
class SearchSink {
 public:
  virtual ~SearchSink() = default;

  // Adds a result item and returns its handle. `parent` kNoItem: a root (file) item, inserted
  // among the root items at the position that platform/ui/tree_order.h gives for `text`.
  // Otherwise the item goes after the last child of `parent`. `hasChildren` is the children flag
  // (set for file items). Returning kNoItem tells the run to stop at once (the results are no
  // longer wanted: window closed); the run then ends without an end text.
  virtual ItemId addItem(ItemId parent, std::string_view text, bool hasChildren) = 0;
  // Replaces the text of an item this sink returned (an item the user deleted meanwhile is
  // ignored).
  virtual void setItemText(ItemId /*item*/, std::string_view /*text*/) {}

  virtual void setCaption(std::string_view /*text*/) {}
  virtual void setStatusText(std::string_view /*text*/) {}
  virtual void setProgressRange(int /*low*/, int /*high*/) {}
  virtual void setProgressPosition(int /*position*/) {}
  virtual void stepProgress(int /*delta*/) {}
  // Shows a message box with `style` (kMb... bits) and returns the answer (kIdOk, kIdCancel).
  virtual int messageBox(std::string_view /*text*/, std::string_view /*caption*/,
                         uint32_t /*style*/) {
    return kIdOk;
  }
  // The run has ended: the keyboard focus may go to the results tree.
  virtual void focusTree() {}
};

}  // namespace lyr::search
