// The modify dialog "dlgModify": the user retypes one matched line of a results window.
#include "results/modify_dialog.h"

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "results/item_text.h"

namespace lyr::results {

// Edits one item text in place: the caller's string is kept as the dialog's user data from
// WM_INITDIALOG on and written only on OK, so it must outlive the dialog.
intptr_t DlgModifyProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!dialog) return 0;
  auto* text = static_cast<std::string*>(dialog->userData());
  if (message == ui::WM_INITDIALOG) {
    text = reinterpret_cast<std::string*>(lParam);
    dialog->setUserData(text);
    const LineItemParts parts = SplitLineItem(text ? *text : std::string());
    dialog->setText(kModifyLabel, parts.label);
    dialog->setText(kModifyOldLine, parts.line);
    dialog->setText(kModifyNewLine, parts.line);
    return 1;
  }
  if (message != ui::WM_COMMAND) return 0;
  if (wParam == ui::IDOK) {
    // The old item is still needed here, as its label is kept in front of the new line. With a
    // null string OK stores nothing but still ends with 1.
    if (text) *text = JoinLineItem(*text, dialog->text(kModifyNewLine));
    dialog->end(1);
  } else if (wParam == ui::IDCANCEL) {
    dialog->end(0);
  }
  return 1;
}

}  // namespace lyr::results
