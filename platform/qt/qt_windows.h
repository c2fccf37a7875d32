// The windows of the Qt adapter: the common window part, MDI children, the MDI client and the
// frame.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/gui_call.h"
#include "platform/qt/qt_controls.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/mdi.h"

// Puts Qt widgets behind the port's window interfaces. Close boxes, resizes, menus and toolbar
// buttons become messages to send(), which runs the window's procedure and then applies default
// handling to some messages answered with 0. The frame owns the MDI client, which owns the
// children and keeps their activation order. Windows and their controls share a WindowLife, whose
// destroyed flag stops further messages.
class QAction;
class QMenu;
class QToolBar;

namespace lyr::qt {

class QtAdapter;

// What every window of the adapter shares; `Base` is the port.
template <class Base>
class QtWindowBase : public Base {
 public:
  QtWindowBase(QtAdapter& adapter) : adapter_(adapter), life_(std::make_shared<WindowLife>()) {}
  ui::Adapter& adapter() override;
  void setCaption(std::string_view text) override;
  std::string caption() const override;
  ui::Size clientSize() const override;
  void setUserData(void* data) override { userData_ = data; }
  void* userData() const override { return userData_; }
  void setFocus() override;
  void markAbandoned() override;
  bool isAbandoned() const override { return life_->abandoned; }
  ui::StaticText* createStaticText(const ui::Rect& place) override;
  ui::Tree* createTree(const ui::Rect& place) override;
  ui::ProgressBar* createProgressBar(const ui::Rect& place) override;
  ui::ListBox* createListBox(const ui::Rect& place) override;
  ui::RichText* createRichText(const ui::Rect& place) override;
  ui::StatusBar* createStatusBar(std::string_view text) override;
  ui::PushButton* createPushButton(const ui::Rect& place, std::string_view text, int id) override;
  void destroyControl(ui::Control* control) override;

  // The widget that carries the caption, and the one the controls stand on.
  virtual QWidget* topWidget() const = 0;
  virtual QWidget* clientWidget() const = 0;
  const std::shared_ptr<WindowLife>& life() const { return life_; }

 protected:
  // Returns null when there is no client widget; a null `place` leaves the new control unplaced,
  // as for the status bar.
  template <class C, class... A>
  C* make(const ui::Rect* place, A&&... args);
  QtAdapter& adapter_;
  std::shared_ptr<WindowLife> life_;
  std::string caption_;
  // Atomic because setUserData() and userData() touch it directly, without going through the GUI
  // thread.
  std::atomic<void*> userData_{nullptr};
  std::vector<std::unique_ptr<ui::Control>> controls_;
  // Ports taken out of controls_ by destroyControl(), kept so that pointers still held elsewhere
  // do not dangle while the window lives.
  std::vector<std::unique_ptr<ui::Control>> dead_;
};

class QtMdi;

class QtChild : public QtWindowBase<ui::Window> {
 public:
  QtChild(QtAdapter& adapter, QtMdi& mdi, const ui::WindowClass& windowClass);
  ~QtChild() override;
  std::string className() const override { return class_.name; }
  void close() override;
  void destroy() override;
  // A WM_CLOSE answered with 0 destroys the child; any other answer keeps it open. Gives 0 once
  // the child is destroyed.
  intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) override;
  QWidget* topWidget() const override { return sub_; }
  QWidget* clientWidget() const override { return client_; }
  QMdiSubWindow* subWindow() const { return sub_; }

 private:
  QtMdi& mdi_;
  ui::WindowClass class_;
  QPointer<QMdiSubWindow> sub_;
  QPointer<QWidget> client_;
};

class QtMdi : public QObject, public ui::MdiClient {
 public:
  // `frame` hears that the last child went (see ui::MdiClient::destroyChild).
  QtMdi(QtAdapter& adapter, QMdiArea* area, ui::Window* frame);
  ~QtMdi() override;
  // The child is listed before WM_CREATE runs; an answer of -1 destroys it again and gives null.
  // Places step by 24 and wrap after eight: with three children listed the new one is at 48, with
  // nine at 0.
  ui::Window* createChild(std::string_view className, intptr_t createData) override;
  ui::Window* activeChild() const override;
  void activate(ui::Window* child) override;
  void next(bool previous) override;
  void tile() override;
  void cascade() override;
  void arrangeIcons() override;
  // WM_DESTROY goes out while the child still accepts messages; only then is it marked destroyed.
  // The object passes to the adapter instead of being deleted here.
  void destroyChild(ui::Window* child) override;
  std::vector<ui::Window*> children() const override;
  std::vector<QtChild*> creationOrder() const;
  QMdiArea* area() const { return area_; }

 private:
  void onActivated(QMdiSubWindow* sub);
  // Installs the whole order, then sends the activation messages: activating C in A, B, C installs
  // C, A, B.
  void activateOrder(std::vector<ui::Window*> order);
  QtAdapter& adapter_;
  QPointer<QMdiArea> area_;
  ui::Window* frame_;
  std::vector<std::unique_ptr<QtChild>> children_;  // creation order
  std::vector<ui::Window*> order_;                  // MDI order, active first
  // Set while this class itself changes the area, so that onActivated() ignores the signals this
  // causes.
  bool reordering_ = false;
};

class QtFrame : public QtWindowBase<ui::FrameWindow> {
 public:
  QtFrame(QtAdapter& adapter, const ui::FrameSpec& spec);
  ~QtFrame() override;
  std::string className() const override { return spec_.className; }
  void close() override;
  void destroy() override;
  // An unhandled WM_COMMAND can pick a child by creation order: with firstChildCommand 100,
  // command 102 activates the third.
  intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) override;
  ui::MdiClient* mdiClient() override { return mdi_.get(); }
  void enableMenuItem(int command, bool enabled) override;
  bool isMenuItemEnabled(int command) const override;
  void enableButton(int command, bool enabled) override;
  bool isButtonEnabled(int command) const override;
  int textLineHeight() const override;
  ui::Rect restoredRect() const override;
  void show() override;
  QWidget* topWidget() const override { return window_; }
  QWidget* clientWidget() const override { return window_; }
  QMainWindow* mainWindow() const { return window_; }
  QtMdi* mdi() const { return mdi_.get(); }

  // The accelerator table's command for a key, or 0. GUI thread.
  int acceleratorFor(int qtKey, Qt::KeyboardModifiers modifiers) const;
  // The first paint of the frame has happened (from the adapter's filter).
  void firstPaint();

 private:
  void buildMenu();
  void buildToolbar();
  void fillWindowMenu();
  ui::FrameSpec spec_;
  QPointer<QMainWindow> window_;
  QPointer<QToolBar> toolbar_;
  QPointer<QMenu> windowMenu_;
  // Reset before the window is deleted, so that the client can still disconnect from its area.
  std::unique_ptr<QtMdi> mdi_;
  std::map<int, QAction*> menuActions_;
  std::map<int, QAction*> buttonActions_;
  std::vector<QAction*> childActions_;
  bool painted_ = false;
};

}  // namespace lyr::qt
