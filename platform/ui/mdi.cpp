// The MDI order and the activation messages that both adapters follow.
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

bool SendActivationChange(Window* old, Window* now) {
  if (old == now) return false;
  const auto w = reinterpret_cast<uintptr_t>(old);
  const auto l = reinterpret_cast<intptr_t>(now);
  if (old) old->send(WM_MDIACTIVATE, w, l);
  if (now) now->send(WM_MDIACTIVATE, w, l);
  if (old) old->send(WM_KILLFOCUS);
  return true;
}

}  // namespace lyr::ui
