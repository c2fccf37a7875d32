// The kinds of MDI children and the dialogs the frame opens: each window kind registers its class
// name, window procedure, icon and the operations the frame's commands call on a child of it; each
// dialog the frame opens by template name registers its procedure. A kind or dialog that is not
// registered makes its commands do nothing.
//
// Register from the .cpp file that holds the window procedure, with a static registrar:
//   static const lyr::frame::ChildKindRegistrar kRegister{{.className = "MdiGrep",
//       .proc = MdiChildProc, .iconFile = "grep.ico", .stop = StopOp, ...}};
//   static const lyr::frame::FrameDialogRegistrar kDialog{"dlgConfig", DlgConfigProc};
// (the program links every library whole, so such a file is never dropped).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/font.h"
#include "platform/ui/window.h"

namespace lyr::app {

inline constexpr const char* kResultsClass = "MdiGrep";
inline constexpr const char* kReplaceClass = "MdiReplace";
inline constexpr const char* kEditorClass = "MdiEdit";

// What the Update command reports back from a child.
enum UpdateOutcome : int {
  kUpdated = 0,
  kUpdateNoSearch = 1,  // a results window without a search: the frame shows "Can't update"
};

// Operations are called on the GUI thread with a child of the kind; a null operation makes the
// command do nothing on that kind.
struct ChildKind {
  const char* className = nullptr;  // "MdiGrep", "MdiReplace", "MdiEdit"
  ui::WindowProc proc = nullptr;    // the window procedure of the class
  const char* iconFile = nullptr;   // read from the current directory at start-up
  // Stop (command 100).
  void (*stop)(ui::Window* child) = nullptr;
  // Update (command 12).
  UpdateOutcome (*update)(ui::Window* child) = nullptr;
  // Print to file (command 14): writes the child's content into the open file.
  void (*print)(ui::Window* child, std::FILE* file) = nullptr;
  // Edit (command 13): the file of the selected result; false when there is none.
  bool (*resultFileName)(ui::Window* child, std::string& path) = nullptr;
  // The results font was chosen anew: set it on the child's text control (null: system font).
  void (*setFont)(ui::Window* child, const ui::FontDescription* font) = nullptr;
  // Master-mode Edit of a chosen file: open a window of this kind on it unless one exists.
  // Only the editor kind has it.
  void (*openFile)(const std::string& path) = nullptr;
};

class ChildKinds {
 public:
  static ChildKinds& instance() {
    static ChildKinds kinds;
    return kinds;
  }
  // A later registration of the same class name replaces the earlier one.
  void add(const ChildKind& kind) {
    std::lock_guard lock(mutex_);
    for (ChildKind& k : kinds_)
      if (std::string_view(k.className) == kind.className) {
        k = kind;
        return;
      }
    kinds_.push_back(kind);
  }
  void remove(std::string_view className) {
    std::lock_guard lock(mutex_);
    std::erase_if(kinds_, [&](const ChildKind& k) { return className == k.className; });
  }
  // The kind of that class name, copied; className null when none is registered.
  ChildKind find(std::string_view className) const {
    std::lock_guard lock(mutex_);
    for (const ChildKind& k : kinds_)
      if (className == k.className) return k;
    return {};
  }
  // The kind that has an openFile operation (the editor); className null when none.
  ChildKind fileOpener() const {
    std::lock_guard lock(mutex_);
    for (const ChildKind& k : kinds_)
      if (k.openFile) return k;
    return {};
  }
  std::vector<ChildKind> all() const {
    std::lock_guard lock(mutex_);
    return kinds_;
  }

  // Dialog procedures by template name (compared exactly).
  void addDialog(std::string_view templateName, ui::DialogProc proc) {
    std::lock_guard lock(mutex_);
    for (auto& d : dialogs_)
      if (d.first == templateName) {
        d.second = proc;
        return;
      }
    dialogs_.emplace_back(std::string(templateName), proc);
  }
  void removeDialog(std::string_view templateName) {
    std::lock_guard lock(mutex_);
    std::erase_if(dialogs_, [&](const auto& d) { return d.first == templateName; });
  }
  ui::DialogProc findDialog(std::string_view templateName) const {
    std::lock_guard lock(mutex_);
    for (const auto& d : dialogs_)
      if (d.first == templateName) return d.second;
    return nullptr;
  }

 private:
  ChildKinds() = default;
  mutable std::mutex mutex_;  // guards kinds_ and dialogs_ (registration runs at static init)
  std::vector<ChildKind> kinds_;
  std::vector<std::pair<std::string, ui::DialogProc>> dialogs_;
};

struct ChildKindRegistrar {
  explicit ChildKindRegistrar(const ChildKind& kind) { ChildKinds::instance().add(kind); }
};
struct FrameDialogRegistrar {
  FrameDialogRegistrar(const char* templateName, ui::DialogProc proc) {
    ChildKinds::instance().addDialog(templateName, proc);
  }
};

// The kind of a child window by its class name; className null for none or another kind.
inline ChildKind KindOf(ui::Window* child) {
  if (!child) return {};
  return ChildKinds::instance().find(child->className());
}

}  // namespace lyr::app
