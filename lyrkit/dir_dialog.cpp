// GetDirName and DlgGDNProc: the directory browser, a modal dialog over the file-system roots.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lyrkit/lyrkit.h"
#include "platform/dir_list.h"
#include "platform/item_order.h"
#include "platform/paths.h"
#include "platform/ui/adapter.h"
#include "platform/ui/dialog.h"
#include "platform/ui/templates.h"

namespace {

using lyr::ui::Dialog;
using enum lyr::kit::GetDirNameControl;

// The "GETDIRNAME" template, carried by the library itself.
using lyr::ui::ControlKind;
constexpr lyr::ui::ControlTemplate kGetDirNameControls[] = {
    {ControlKind::ListBox, kDirList, nullptr, 131, 35, 334, 71,
     lyr::ui::kSorted | lyr::ui::kNotify | lyr::ui::kVScroll | lyr::ui::kHScroll},
    {ControlKind::Static, kPathText, nullptr, 6, 5, 459, 12, lyr::ui::kSunken},
    {ControlKind::PushButton, lyr::ui::IDOK, "OK", 216, 111, 31, 18},
    {ControlKind::ListBox, kRootList, nullptr, 5, 35, 91, 71,
     lyr::ui::kSorted | lyr::ui::kNotify | lyr::ui::kVScroll},
    {ControlKind::Static, kListLabel, "disk", 7, 22, 31, 10},
    {ControlKind::Static, kListLabel, "rÚpertroire", 131, 22, 49, 9},
};
constexpr lyr::ui::DialogTemplate kGetDirNameTemplate = {
    "GETDIRNAME",
    "Browse directories",
    "Helv",
    8,
    10,
    10,
    471,
    134,
    lyr::ui::kModalFrame | lyr::ui::kCaption | lyr::ui::kSysMenu,
    kGetDirNameControls,
};

constexpr std::size_t kWorkingPathSize = 256;  // the dialog's own path: at most 255 characters

// Lists the subdirectories of `path` into the directory list, each "[name]", with "[..]" unless
// the path is the root; the path becomes the current directory and its full form the path text.
// Hidden directories (a name beginning with '.') are not listed. False, with nothing changed,
// when the directory cannot be listed or its path does not fit the working path.
bool ListDirectory(Dialog* dialog, const std::string& path) {
  if (path.empty() || path.size() >= kWorkingPathSize) return false;
  lyr::platform::DirListing listing(path);
  if (!listing.ok()) return false;
  if (!lyr::platform::SetCurrentDirectory(path)) return false;
  const std::string full = lyr::platform::CurrentDirectory();
  std::vector<std::string> names;
  lyr::platform::DirEntry entry;
  while (listing.next(entry)) {
    if (!entry.isDirectory || entry.name == ".") continue;
    if (entry.name == "..") {
      if (full != "/") names.push_back("[..]");
      continue;
    }
    if (entry.name[0] == '.') continue;
    names.push_back("[" + entry.name + "]");
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return lyr::platform::CompareItemTexts(a, b) < 0;
  });
  dialog->clearItems(kDirList);
  for (const std::string& name : names) dialog->addItem(kDirList, name);
  dialog->setText(kPathText, full);
  return true;
}

// The entry of a list without its brackets.
std::string EntryName(std::string entry) {
  if (!entry.empty() && entry.back() == ']') entry.pop_back();
  if (!entry.empty() && entry.front() == '[') entry.erase(0, 1);
  return entry;
}

void FillRoots(Dialog* dialog) {
  dialog->clearItems(kRootList);
  std::vector<std::string> roots{"/"};
  const std::string home = lyr::platform::HomeDirectory();
  if (!home.empty() && home != "/") roots.push_back(home);
  std::sort(roots.begin(), roots.end());
  for (const std::string& root : roots) dialog->addItem(kRootList, root);
}

void OnOk(Dialog* dialog, DirNameRequest* request) {
  std::string chosen = lyr::platform::WithSeparator(dialog->text(kPathText));
  const int selected = dialog->selection(kDirList);
  if (selected >= 0)
    chosen += lyr::platform::WithSeparator(EntryName(dialog->itemText(kDirList, selected)));
  // A choice that does not fit the caller's buffer is not returned cut: it would name another
  // directory. The dialog then ends as cancelled and the buffer stays as it was.
  if (!request || !request->path || request->size <= 0 ||
      chosen.size() >= static_cast<std::size_t>(request->size)) {
    dialog->end(1);
    return;
  }
  std::memcpy(request->path, chosen.c_str(), chosen.size() + 1);
  request->size = static_cast<int32_t>(chosen.size());
  dialog->end(0);
}

}  // namespace

extern "C" {

LYRKIT_API int32_t GetDirName(DirNameRequest* request) {
  if (!request || !request->owner) return -1;
  const intptr_t result = request->owner->adapter().runModal(
      kGetDirNameTemplate, DlgGDNProc, reinterpret_cast<intptr_t>(request), request->owner);
  return result == 0 || result == 1 ? static_cast<int32_t>(result) : -1;
}

LYRKIT_API intptr_t DlgGDNProc(lyr::ui::Dialog* dialog, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) {
  if (!dialog) return 0;
  auto* request = static_cast<DirNameRequest*>(dialog->userData());
  switch (message) {
    case lyr::ui::WM_INITDIALOG: {
      request = reinterpret_cast<DirNameRequest*>(lParam);
      dialog->setUserData(request);
      FillRoots(dialog);
      std::string start;
      if (request && request->path) {
        const std::size_t cap = request->size > 0 ? static_cast<std::size_t>(request->size) : 0;
        start.assign(request->path, strnlen(request->path, cap));
      }
      // A starting directory that cannot be listed shows the current directory instead.
      if (start.empty() || !ListDirectory(dialog, start))
        ListDirectory(dialog, lyr::platform::CurrentDirectory());
      return 1;
    }
    case lyr::ui::WM_COMMAND: {
      const uint16_t id = lyr::ui::CommandId(wParam);
      const uint16_t code = lyr::ui::CommandCode(wParam);
      if (code == lyr::ui::LBN_DBLCLK) {
        if (id == kDirList) {
          const int selected = dialog->selection(kDirList);
          if (selected >= 0)
            ListDirectory(dialog, lyr::platform::WithSeparator(dialog->text(kPathText)) +
                                      EntryName(dialog->itemText(kDirList, selected)));
        } else if (id == kRootList) {
          const int selected = dialog->selection(kRootList);
          if (selected >= 0) ListDirectory(dialog, dialog->itemText(kRootList, selected));
        }
        return 1;
      }
      if (code == 0 && id == lyr::ui::IDOK) OnOk(dialog, request);
      if (code == 0 && id == lyr::ui::IDCANCEL) dialog->end(1);
      return 1;
    }
    default:
      return 0;
  }
}

}  // extern "C"
