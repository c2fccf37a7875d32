// The general options dialog.
#include "frame/general_options_dialog.h"

#include <cstring>
#include <string>

#include "app/program.h"
#include "frame/editor_arguments.h"
#include "frame/results_font.h"
#include "platform/ui/message_box.h"

namespace lyr::frame {

const TabButton GeneralOptionTable[] = {
    {app::kKeepBackup, kGenOptKeepBackup},      {app::kStartSearch, kGenOptBeginGrep},
    {app::kStartReplace, kGenOptBeginReplace},  {app::kStartNone, kGenOptBeginNone},
    {app::kSyntaxHighlight, kGenOptSyntaxHigh}, {0, 0},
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
      dialog->setText(kGenOptEditor, settings.general.editor);
      dialog->setText(kGenOptExMask, settings.general.exMask);
      for (const EditorArgumentsPreset& preset : kEditorArgumentsPresets)
        dialog->addItem(kGenOptEditorArguments, preset.arguments);
      dialog->setText(kGenOptEditorArguments, settings.general.editorArguments);
      return 1;
    }
    case ui::WM_COMMAND:
      switch (ui::CommandId(wParam)) {
        case ui::IDOK: {
          app::Settings& settings = app::SettingsOf(dialog);
          settings.generalOptions = CheckTabButton(GeneralOptionTable, dialog);
          StoreText(dialog, kGenOptEditor, settings.general.editor);
          StoreText(dialog, kGenOptExMask, settings.general.exMask);
          StoreText(dialog, kGenOptEditorArguments, settings.general.editorArguments);
          dialog->end(1);
          break;
        }
        case ui::IDCANCEL:
          dialog->end(2);
          break;
        case kGenOptResultsFont:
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
