// InitTabButton and CheckTabButton: an options word moved into a dialog's buttons and back.
#include "lyrkit/lyrkit.h"
#include "platform/ui/dialog.h"

extern "C" {

LYRKIT_API uint32_t InitTabButton(const TabButton* table, lyr::ui::Dialog* dialog,
                                  uint32_t options) {
  if (!table || !dialog) return options;
  for (const TabButton* b = table; b->mask != 0; ++b)
    dialog->setChecked(b->control, (options & b->mask) != 0);
  return options;
}

LYRKIT_API uint32_t CheckTabButton(const TabButton* table, lyr::ui::Dialog* dialog) {
  uint32_t options = 0;
  if (!table || !dialog) return options;
  for (const TabButton* b = table; b->mask != 0; ++b)
    if (dialog->isChecked(b->control)) options |= b->mask;
  return options;
}

}  // extern "C"
