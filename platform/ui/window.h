// The window port: captions, client size, user data, class name, focus, closing, child controls,
// and the messages a window procedure receives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lyr::ui {

class Adapter;
class StaticText;
class ProgressBar;
class ListBox;
class Tree;
class RichText;
class StatusBar;

// Messages a window or dialog procedure receives (numbers as on the system the program was
// first written for, so the program's logic reads as its authors wrote it).
enum : uint32_t {
  WM_CREATE = 0x0001,       // lParam: the creation data handed to the window's creation
  WM_DESTROY = 0x0002,      // the window is going; its controls still exist
  WM_SIZE = 0x0005,         // the client area changed; read clientSize()
  WM_SETFOCUS = 0x0007,     // the window (an MDI child: by activation) received the focus
  WM_KILLFOCUS = 0x0008,    // the window lost the focus
  WM_PAINT = 0x000F,        // the window is being painted (the frame: first paint only matters)
  WM_CLOSE = 0x0010,        // close box, Close all, frame shutdown: the procedure decides
  WM_NOTIFY = 0x004E,       // lParam: const Notification* from a control
  WM_INITDIALOG = 0x0110,   // lParam: the dialog's parameter
  WM_COMMAND = 0x0111,      // wParam: MakeCommand(id, notification); lParam 0
  WM_DROPFILES = 0x0233,    // files or folders dropped on the window; lParam: const
                            // std::vector<std::string>* of their paths
  WM_MDIACTIVATE = 0x0222,  // an MDI child: wParam the child losing activation, lParam the child
                            // gaining it (Window*, either may be null)
};

// Notification codes of commands (high half of a WM_COMMAND's wParam).
enum : uint16_t {
  BN_CLICKED = 0,
  LBN_DBLCLK = 2,     // list box double click (also sent on Enter in a list box)
  CBN_SELCHANGE = 1,  // combo box selection changed
  EN_CHANGE = 0x300,  // edit text changed by the user
};

constexpr uintptr_t MakeCommand(uint16_t control, uint16_t notification = 0) {
  return static_cast<uintptr_t>(control) | (static_cast<uintptr_t>(notification) << 16);
}
constexpr uint16_t CommandId(uintptr_t wParam) { return static_cast<uint16_t>(wParam & 0xFFFF); }
constexpr uint16_t CommandCode(uintptr_t wParam) {
  return static_cast<uint16_t>((wParam >> 16) & 0xFFFF);
}

class Control;

// WM_NOTIFY codes and the record that comes with them.
enum : int32_t {
  NM_DBLCLK = -3,         // double click on a tree (after the tree's own reaction)
  NM_RETURN = -4,         // Enter in a tree
  NM_RCLICK = -5,         // right button released over a rich text view, or a tree's context
                          // menu asked for (by the mouse or the keyboard; point set)
  EN_SELCHANGE = 0x0702,  // the caret of a rich text view moved (by the user or the program)
  TVN_KEYDOWN = -412,     // a key pressed in a tree (key set)
};
enum : int32_t { VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_DELETE = 0x2E };

struct Notification {
  Control* from = nullptr;
  int32_t code = 0;
  int32_t key = 0;       // TVN_KEYDOWN: the virtual key
  bool control = false;  // TVN_KEYDOWN: with the Ctrl key held
  int32_t x = 0;         // NM_RCLICK: the point in the control's client coordinates
  int32_t y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Window;
// A window procedure: returns non-zero when it handled the message. For an unhandled message the
// adapter applies the default behaviour (WM_CLOSE: the window is destroyed; others: nothing).
using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

// A top-level, MDI child or dialog window. Texts are byte strings.
//
// Threads: the window's owner thread (the GUI thread) may call everything. A worker thread may
// call caption, text, progress, tree and list operations of a window and its controls; each call
// has happened when it returns. Once markAbandoned() has been called (on the GUI thread), every
// call from another thread returns at once without effect (reads give empty or 0), including a
// call that was already waiting. So closing a window marks it abandoned, then joins its worker,
// then releases what the worker used: no deadlock, no call into a released window.
class Window {
 public:
  virtual ~Window() = default;
  // The adapter that made this window; windows and dialogs it owns are made by the same one.
  virtual Adapter& adapter() = 0;
  virtual void setCaption(std::string_view text) = 0;
  virtual std::string caption() const = 0;

  // The window class name ("MdiGrep", ...); empty for dialogs.
  virtual std::string className() const { return {}; }
  virtual Size clientSize() const { return {}; }
  // One pointer-sized value kept for the window's procedure (GWL_USERDATA).
  virtual void setUserData(void* data) { userData_ = data; }
  virtual void* userData() const { return userData_; }
  // Sends WM_CLOSE to the window's procedure (which may destroy the window).
  virtual void close() {}
  // Destroys the window now (WM_DESTROY first); the object is gone when this returns.
  virtual void destroy() {}
  virtual void setFocus() {}
  // Calls the window's procedure on the GUI thread and returns its result. A worker may call it
  // too (a results window hands its batches over this way): it blocks until the GUI thread has
  // carried the call out, and once the window is abandoned it returns 0 at once without a call.
  virtual intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    (void)message, (void)wParam, (void)lParam;
    return 0;
  }
  virtual void markAbandoned() {}
  virtual bool isAbandoned() const { return false; }

  // Child controls, owned by the window and destroyed with it (or by destroyControl). Geometry
  // is in pixels of the client area. Each returns null when the control cannot be made.
  virtual StaticText* createStaticText(const Rect& place) {
    (void)place;
    return nullptr;
  }
  virtual Tree* createTree(const Rect& place) {
    (void)place;
    return nullptr;
  }
  virtual ProgressBar* createProgressBar(const Rect& place) {
    (void)place;
    return nullptr;
  }
  virtual ListBox* createListBox(const Rect& place) {
    (void)place;
    return nullptr;
  }
  virtual RichText* createRichText(const Rect& place) {
    (void)place;
    return nullptr;
  }
  // A status bar along the bottom edge, with one part holding `text`.
  virtual StatusBar* createStatusBar(std::string_view text) {
    (void)text;
    return nullptr;
  }
  virtual void destroyControl(Control* control) { (void)control; }

 private:
  void* userData_ = nullptr;
};

}  // namespace lyr::ui
