// Dialogs of the Qt adapter, built from templates: every control at its dialog-unit place,
// converted by the metrics of the template's font.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/gui_call.h"
#include "platform/qt/text_codec.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/script_box.h"
#include "platform/ui/templates.h"

class QButtonGroup;

namespace lyr::qt {

class QtAdapter;

// Dialog units to pixels for a font: x by a quarter of the average character width, y by an
// eighth of the character height.
struct DialogUnits {
  double baseX = 6;
  double baseY = 13;
  int x(int du) const { return static_cast<int>(du * baseX / 4.0 + 0.5); }
  int y(int du) const { return static_cast<int>(du * baseY / 8.0 + 0.5); }
};
DialogUnits UnitsOf(const QFont& font);
// The template's font: "Helv" and other old names become the desktop's sans-serif face.
QFont TemplateFont(const ui::DialogTemplate& templ);

// The window flags of the program's dialogs and message boxes: a title and a close button, no
// minimise or maximise button.
void KeepOnlyCloseButton(QWidget* window);
// Gives the activation, and with it the keyboard, back to the window of `widget` once a dialog or
// box it opened has gone (without a window manager nobody else does). Nothing when it is gone or
// hidden.
void GiveFocusBack(QWidget* widget);

class QtDialog : public ui::Dialog {
 public:
  QtDialog(QtAdapter& adapter, const ui::DialogTemplate& templ, ui::DialogProc proc, intptr_t param,
           ui::Window* owner, bool modal);
  ~QtDialog() override;

  ui::Adapter& adapter() override;
  void setCaption(std::string_view text) override;
  std::string caption() const override;
  ui::Size clientSize() const override;
  intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) override;
  void close() override { send(ui::WM_COMMAND, ui::MakeCommand(ui::IDCANCEL)); }
  void setFocus() override;
  void markAbandoned() override { life_->abandon(); }
  bool isAbandoned() const override { return life_->abandoned; }

  bool isChecked(int control) const override;
  void setChecked(int control, bool checked) override;
  std::string text(int control) const override;
  void setText(int control, std::string_view text) override;
  void enable(int control, bool enabled) override;
  bool isEnabled(int control) const override;
  void show(int control, bool visible) override;
  bool isVisible(int control) const override;
  void addItem(int control, std::string_view text) override;
  void clearItems(int control) override;
  int itemCount(int control) const override;
  std::string itemText(int control, int index) const override;
  int selection(int control) const override;
  void setSelection(int control, int index) override;
  void end(intptr_t result) override;
  void setTextLimit(int control, int limit) override;
  void setControlFocus(int control) override;
  ui::ScriptBox* scriptBox(int control) override;
  std::string templateName() const override { return templ_.name; }
  bool isModal() const override { return modal_; }

  QDialog* widget() const { return dialog_; }
  bool ended() const { return ended_; }
  intptr_t result() const { return result_; }
  // Shows the dialog (after WM_INITDIALOG); a modal one runs until it ends.
  void start();
  // From the widget: a key or the close box gives a command.
  void command(int id, int notification = 0);
  // The control number of a widget of this dialog; 0 when none.
  int idOf(const QWidget* widget) const;

  struct Control {
    const ui::ControlTemplate* templ = nullptr;
    QPointer<QWidget> widget;
    TextEncoding encoding = TextEncoding::kUtf8;
    std::vector<std::string> items;  // list and combo items as bytes
    QButtonGroup* group = nullptr;   // radio buttons
  };

 private:
  Control* find(int control);
  const Control* find(int control) const;
  void build();
  QtAdapter& adapter_;
  const ui::DialogTemplate& templ_;
  ui::DialogProc proc_;
  intptr_t param_;
  ui::Window* owner_;
  QPointer<QWidget> ownerWidget_;  // the window the focus goes back to when the dialog ends
  bool modal_;
  bool ended_ = false;
  intptr_t result_ = 0;
  std::shared_ptr<WindowLife> life_;
  std::string caption_;
  QPointer<QDialog> dialog_;
  std::vector<Control> controls_;
  std::vector<std::unique_ptr<ui::ScriptBox>> scriptBoxes_;
  std::vector<std::pair<int, ui::ScriptBox*>> scriptBoxOf_;
};

}  // namespace lyr::qt
