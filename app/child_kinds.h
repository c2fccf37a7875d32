// The kinds of MDI children and the dialogs the frame opens: each window kind registers its class
// name, window procedure, icon and the operations the frame's commands call on a child of it; each
// dialog the frame opens by template name registers its procedure. A kind or dialog that is not
// registered makes its commands do nothing.
//
// The registry is part of the program object that main builds; each window library offers a
// registration function that main calls in a fixed order before the frame starts, e.g.
//   results::RegisterResultsKind(program);
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/font.h"
#include "platform/ui/window.h"

namespace lyr::app {

struct Program;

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
  // Edit (command 13): the file of the selected result and its line (from 1; 0 when the selected
  // item is no line); false when there is none.
  bool (*resultFileName)(ui::Window* child, std::string& path, int64_t& line) = nullptr;
  // The results font was chosen anew: set it on the child's text control (null: system font).
  void (*setFont)(ui::Window* child, const ui::FontDescription* font) = nullptr;
  // Master-mode Edit of a chosen file: open a window of this kind on it unless one exists.
  // Only the editor kind has it.
  void (*openFile)(Program& program, const std::string& path) = nullptr;
  // Master-mode activation of a result: finds the window of this kind open on `path` or opens
  // one; for a line item (`lineItem`) also activates it and scrolls it so that line `line`
  // (counted from 1; 0: the first line) stands at the top, with the spans `marks` finds in it
  // (may be empty) shown marked. Only the editor kind has it.
  void (*showFile)(Program& program, const std::string& path, bool lineItem, int64_t line,
                   const ui::SpanFinder& marks) = nullptr;
};

// The registry of one program. Filled at start-up, before the frame is made; read on the GUI
// thread afterwards.
class ChildKinds {
 public:
  ChildKinds() = default;
  ChildKinds(const ChildKinds&) = delete;
  ChildKinds& operator=(const ChildKinds&) = delete;

  // A later registration of the same class name replaces the earlier one.
  void add(const ChildKind& kind) {
    for (ChildKind& k : kinds_)
      if (std::string_view(k.className) == kind.className) {
        k = kind;
        return;
      }
    kinds_.push_back(kind);
  }
  // The kind of that class name, copied; className null when none is registered.
  ChildKind find(std::string_view className) const {
    for (const ChildKind& k : kinds_)
      if (className == k.className) return k;
    return {};
  }
  // The kind that has an openFile operation (the editor); className null when none.
  ChildKind fileOpener() const {
    for (const ChildKind& k : kinds_)
      if (k.openFile) return k;
    return {};
  }
  const std::vector<ChildKind>& all() const { return kinds_; }

  // Dialog procedures by template name (compared exactly).
  void addDialog(std::string_view templateName, ui::DialogProc proc) {
    for (auto& d : dialogs_)
      if (d.first == templateName) {
        d.second = proc;
        return;
      }
    dialogs_.emplace_back(std::string(templateName), proc);
  }
  ui::DialogProc findDialog(std::string_view templateName) const {
    for (const auto& d : dialogs_)
      if (d.first == templateName) return d.second;
    return nullptr;
  }

 private:
  std::vector<ChildKind> kinds_;
  std::vector<std::pair<std::string, ui::DialogProc>> dialogs_;
};

// The kind of a child window by its class name, from the registry of the child's program;
// className null for none or another kind.
ChildKind KindOf(ui::Window* child);

}  // namespace lyr::app
