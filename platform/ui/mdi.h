// The MDI client port: the area of the frame that holds the child windows, and window classes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace lyr::ui {

// A window class: its name, procedure and icon file (empty or missing: no icon).
struct WindowClass {
  std::string name;
  WindowProc proc = nullptr;
  std::string iconFile;
};

// The children are kept in MDI order: the active child first, then the others from the most
// recently active on (the z-order).
class MdiClient {
 public:
  virtual ~MdiClient() = default;
  // Creates a child of a registered class: the child's procedure receives WM_CREATE with
  // `createData`, then the child is shown and becomes active. Null when the class is not
  // registered or the procedure answers WM_CREATE with -1 (the creation data is then the
  // caller's to release).
  virtual Window* createChild(std::string_view className, intptr_t createData) = 0;
  virtual Window* activeChild() const = 0;
  virtual void activate(Window* child) = 0;
  // Activates the next child in MDI order (`previous` false: the active child goes to the end),
  // or the child at the end of the order (`previous` true).
  virtual void next(bool previous) = 0;
  virtual void tile() = 0;
  virtual void cascade() = 0;
  virtual void arrangeIcons() = 0;
  // Destroys a child (WM_DESTROY to its procedure first); the next in MDI order becomes active.
  // When the active child went and none is left, the frame hears WM_MDIACTIVATE with both
  // parameters 0 (no child is active any more).
  virtual void destroyChild(Window* child) = 0;
  virtual std::vector<Window*> children() const = 0;
};

// The size a new child gets in an area of `area`: three quarters of it, at least 200 x 150.
Size DefaultChildSize(Size area);

// The places of `count` children cascaded over an area of `area`, in the order they are stacked
// (the last place is the one on top). Each child gets DefaultChildSize(area), cut to the area only
// where the area is smaller; the first stands at the top left and each next one `step` lower and
// further right, and where the next one would reach past the area's right or bottom edge the
// steps start again at the top left. A `step` below 1 counts as 1.
std::vector<Rect> CascadePlaces(Size area, size_t count, int step);

// The child that next(previous) activates in `order` (active first); null for an empty order.
// `order` becomes the new MDI order.
Window* MdiNext(std::vector<Window*>& order, bool previous);

// What both children hear when the activation passes from `old` to `now` (either may be null;
// nothing when they are the same): WM_MDIACTIVATE to both, WM_KILLFOCUS to `old`. The caller
// then gives `now` the focus and sends it WM_SETFOCUS. True when something was sent.
bool SendActivationChange(Window* old, Window* now);

}  // namespace lyr::ui
