// The MDI order that both adapters follow when a child is activated by Next and Previous.
#include "platform/ui/mdi.h"

#include <algorithm>

namespace lyr::ui {

Window* MdiNext(std::vector<Window*>& order, bool previous) {
  if (order.empty()) return nullptr;
  if (previous) {
    // The child at the end comes to the front; the others keep their order.
    std::rotate(order.rbegin(), order.rbegin() + 1, order.rend());
  } else {
    // The active child goes to the end; the one behind it becomes active.
    std::rotate(order.begin(), order.begin() + 1, order.end());
  }
  return order.front();
}

}  // namespace lyr::ui
