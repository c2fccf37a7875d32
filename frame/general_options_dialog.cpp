// The general options dialog.
#include "frame/general_options_dialog.h"

#include <cstring>
#include <string>

#include "app/program.h"
#include "frame/results_font.h"

namespace lyr::frame {

// Shows the general options and takes them back when the user confirms. The table ties each option
// bit to its check box or radio button, and both InitTabButton and CheckTabButton work from it, so
// filling and reading the dialog use the same pairs. The two texts go between their edit controls
// and the fixed setting buffers.
const TabButton GeneralOptionTable[] = {
    {app::kKeepBackup, 100}, {app::kStartSearch, 110},     {app::kStartReplace, 111},
    {app::kStartNone, 112},  {app::kSyntaxHighlight, 101}, {0, 0},
};

namespace {

// Copies a control's text into a setting buffer, cut to its capacity less the NUL.
void StoreText(ui::Dialog* dialog, int control, char (&setting)[app::kSettingTextSize]) {
  const std::string text = dialog->text(control);
  const size_t n = std::min(text.size(), sizeof setting - 1);
  std::memcpy(setting, text.data(), n);
  setting[n] = '\0';
}

}  // namespace

intptr_t dlgGenOptProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case ui::WM_INITDIALOG: {
      const app::Settings& settings = app::SettingsOf(dialog);
      InitTabButton(GeneralOptionTable, dialog, settings.generalOptions.load());
      dialog->setText(113, settings.general.editor);
      dialog->setText(114, settings.general.exMask);
      return 1;
    }
    case ui::WM_COMMAND:
      switch (ui::CommandId(wParam)) {
        case 1: {
          app::Settings& settings = app::SettingsOf(dialog);
          // The settings are first written here, so closing with command 2 has nothing to undo.
          // They change in memory only; ShutdownFrame writes them to the file.
          settings.generalOptions = CheckTabButton(GeneralOptionTable, dialog);
          StoreText(dialog, 113, settings.general.editor);
          StoreText(dialog, 114, settings.general.exMask);
          dialog->end(1);
          break;
        }
        case 2:
          dialog->end(2);
          break;
        case 120:
          // A chosen font takes effect at once and stays after the dialog closes, while changes
          // made in the other controls are dropped, as nothing reads them on this path.
          ChooseResultsFont(dialog->adapter());
          dialog->end(2);
          break;
        default:
          break;
      }
      return 1;
    default:
      return 0;
  }
}

}  // namespace lyr::frame
