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

Size DefaultChildSize(Size area) {
  return {std::max(area.width * 3 / 4, 200), std::max(area.height * 3 / 4, 150)};
}

std::vector<Rect> CascadePlaces(Size area, size_t count, int step) {
  step = std::max(step, 1);
  const Size preferred = DefaultChildSize(area);
  const int width = std::max(std::min(preferred.width, area.width), 1);
  const int height = std::max(std::min(preferred.height, area.height), 1);
  // How many steps fit before a child would reach past an edge (at least the first place).
  const int room = std::min(area.width - width, area.height - height);
  const size_t places = static_cast<size_t>(std::max(room / step, 0)) + 1;
  std::vector<Rect> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const int offset = static_cast<int>(i % places) * step;
    out.push_back({offset, offset, width, height});
  }
  return out;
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
