// The Qt 6 Widgets adapter of the ports: the frame is a QMainWindow with a QMdiArea and a QToolBar,
// children are QMdiSubWindows, dialogs are laid out from their templates' dialog units.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/gui_call.h"
#include "platform/ui/adapter.h"

class QWidget;
class QMessageBox;
class QString;

namespace lyr::qt {

class QtFrame;
class QtDialog;

// The width a message box needs to show the whole of `caption` in its title bar.
int CaptionWidth(const QString& caption);
// Makes `box` at least CaptionWidth(its caption) wide.
void WidenForCaption(QMessageBox& box);

class QtAdapter : public QObject, public ui::Adapter {
 public:
  // Needs a QApplication. Installs the application-wide filter that gives the accelerator table
  // keys before any focused widget (a modeless dialog's too); modal dialogs keep their keys.
  QtAdapter();
  ~QtAdapter() override;

  bool registerClass(const ui::WindowClass& windowClass) override;
  void unregisterClass(std::string_view name) override;
  ui::FrameWindow* createFrame(const ui::FrameSpec& spec) override;
  ui::Dialog* createDialog(const ui::DialogTemplate& templ, ui::DialogProc proc, intptr_t param,
                           ui::Window* owner) override;
  intptr_t runModal(const ui::DialogTemplate& templ, ui::DialogProc proc, intptr_t param,
                    ui::Window* owner) override;
  int messageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                 uint32_t flags) override;
  bool openFileName(ui::FileNameRecord& record) override;
  bool saveFileName(ui::FileNameRecord& record) override;
  bool chooseFont(ui::Window* owner, ui::FontDescription& font, bool fixedPitchOnly) override;
  int run() override;
  void quit(int code) override;
  bool isDialogOpen(const ui::Dialog* dialog) const override;
  int popupMenu(ui::Window* owner, int x, int y, std::span<const ui::MenuItem> items) override;
  void setClipboardText(std::string_view text) override;

  const ui::WindowClass* findClass(std::string_view name) const;
  QtFrame* frame() const { return frame_.get(); }
  // The widget that stands for a port window (to own dialogs and boxes); null for none.
  static QWidget* WidgetOf(ui::Window* window);
  // Keeps a destroyed window or ended dialog until the adapter goes.
  void keep(std::unique_ptr<ui::Window> window);
  void dialogEnded(QtDialog* dialog);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool chooseFile(ui::FileNameRecord& record, bool save);
  std::vector<ui::WindowClass> classes_;
  std::unique_ptr<QtFrame> frame_;
  std::vector<std::unique_ptr<QtDialog>> dialogs_;  // open ones
  std::vector<std::unique_ptr<ui::Window>> kept_;
  std::shared_ptr<WindowLife> boxLife_;  // message boxes without an owner
};

}  // namespace lyr::qt
