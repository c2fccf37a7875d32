// The windows of the Qt adapter.
#include "platform/qt/qt_windows.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <algorithm>

#include "platform/qt/qt_adapter.h"
#include "platform/qt/qt_images.h"
#include "platform/qt/text_codec.h"

namespace lyr::qt {

namespace {

// An MDI child's frame: its close box asks the window's procedure.
class SubWindow : public QMdiSubWindow {
 public:
  explicit SubWindow(QtChild* port) : port_(port) {}
  void forget() { port_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (port_) port_->close();
  }

 private:
  QtChild* port_;
};

// The client area of a child: a resize reaches the procedure as WM_SIZE.
class ClientWidget : public QWidget {
 public:
  ClientWidget(ui::Window* port, QWidget* parent) : QWidget(parent), port_(port) {}
  void forget() { port_ = nullptr; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (port_) port_->send(ui::WM_SIZE);
  }

 private:
  ui::Window* port_;
};

// The local paths of dropped data, as the file system spells them.
std::vector<std::string> LocalPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

// The frame: its close box asks the frame's procedure.
class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(QtFrame* port) : port_(port) { setAcceptDrops(true); }
  void forget() { port_ = nullptr; }

 protected:
  // Local files and folders may be dropped; the frame's procedure decides what they do.
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (!LocalPaths(e->mimeData()).empty()) e->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (!LocalPaths(e->mimeData()).empty()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    const std::vector<std::string> paths = LocalPaths(e->mimeData());
    if (paths.empty() || !port_) return;
    e->acceptProposedAction();
    port_->send(ui::WM_DROPFILES, 0, reinterpret_cast<intptr_t>(&paths));
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (port_) port_->close();
  }
  void resizeEvent(QResizeEvent* e) override {
    QMainWindow::resizeEvent(e);
    if (port_) port_->send(ui::WM_SIZE);
  }

 private:
  QtFrame* port_;
};

// The size the children of an MDI area may use: its viewport once the area is laid out.
ui::Size AreaSize(const QMdiArea* area) {
  const QWidget* v = area->viewport();
  if (v && area->isVisible()) return {v->width(), v->height()};
  return {area->width(), area->height()};
}

}  // namespace

// ---- The common part --------------------------------------------------------------------------

template <class Base>
ui::Adapter& QtWindowBase<Base>::adapter() {
  return adapter_;
}

template <class Base>
void QtWindowBase<Base>::setCaption(std::string_view text) {
  OnGui(life_, [&] {
    caption_ = text;
    if (QWidget* w = topWidget()) w->setWindowTitle(ToQString(caption_));
  });
}

template <class Base>
std::string QtWindowBase<Base>::caption() const {
  return OnGuiResult(life_, std::string(), [&] { return caption_; });
}

template <class Base>
ui::Size QtWindowBase<Base>::clientSize() const {
  return OnGuiResult(life_, ui::Size{}, [&] {
    QWidget* w = clientWidget();
    return w ? ui::Size{w->width(), w->height()} : ui::Size{};
  });
}

template <class Base>
void QtWindowBase<Base>::setFocus() {
  OnGui(life_, [&] {
    if (QWidget* w = topWidget()) {
      w->activateWindow();
      w->setFocus(Qt::OtherFocusReason);
    }
  });
}

template <class Base>
void QtWindowBase<Base>::markAbandoned() {
  if (IsGuiThread()) life_->abandon();
}

template <class Base>
template <class C, class... A>
C* QtWindowBase<Base>::make(const ui::Rect* place, A&&... args) {
  return OnGuiResult(life_, static_cast<C*>(nullptr), [&]() -> C* {
    QWidget* parent = clientWidget();
    if (!parent) return nullptr;
    auto control = std::make_unique<C>(life_, this, parent, std::forward<A>(args)...);
    if (place) control->move(*place);
    C* raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  });
}

template <class Base>
ui::StaticText* QtWindowBase<Base>::createStaticText(const ui::Rect& place) {
  return make<QtStaticText>(&place);
}
template <class Base>
ui::Tree* QtWindowBase<Base>::createTree(const ui::Rect& place) {
  return make<QtTree>(&place);
}
template <class Base>
ui::ProgressBar* QtWindowBase<Base>::createProgressBar(const ui::Rect& place) {
  return make<QtProgressBar>(&place);
}
template <class Base>
ui::ListBox* QtWindowBase<Base>::createListBox(const ui::Rect& place) {
  return make<QtListBox>(&place);
}
template <class Base>
ui::RichText* QtWindowBase<Base>::createRichText(const ui::Rect& place) {
  return make<QtRichText>(&place);
}
template <class Base>
ui::StatusBar* QtWindowBase<Base>::createStatusBar(std::string_view text) {
  return make<QtStatusBar>(nullptr, text);
}

template <class Base>
ui::PushButton* QtWindowBase<Base>::createPushButton(const ui::Rect& place, std::string_view text,
                                                     int id) {
  return make<QtPushButton>(&place, text, id);
}

template <class Base>
void QtWindowBase<Base>::destroyControl(ui::Control* control) {
  OnGui(life_, [&] {
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [&](const auto& c) { return c.get() == control; });
    if (it == controls_.end()) return;
    // The widget goes; the port object stays until the window goes, reading as empty.
    if (auto* w = dynamic_cast<QtControl<ui::StaticText>*>(control))
      delete w->widget();
    else if (auto* w = dynamic_cast<QtControl<ui::Tree>*>(control))
      delete w->widget();
    else if (auto* w = dynamic_cast<QtControl<ui::ProgressBar>*>(control))
      delete w->widget();
    else if (auto* w = dynamic_cast<QtControl<ui::ListBox>*>(control))
      delete w->widget();
    else if (auto* w = dynamic_cast<QtControl<ui::RichText>*>(control))
      delete w->widget();
    else if (auto* w = dynamic_cast<QtControl<ui::StatusBar>*>(control))
      delete w->widget();
    else if (auto* w = dynamic_cast<QtControl<ui::PushButton>*>(control); w && w->widget()) {
      // A button may go from its own click: it goes once the click is done.
      w->widget()->hide();
      w->widget()->deleteLater();
    }
    dead_.push_back(std::move(*it));
    controls_.erase(it);
  });
}

template class QtWindowBase<ui::Window>;
template class QtWindowBase<ui::FrameWindow>;

// ---- MDI children -----------------------------------------------------------------------------

QtChild::QtChild(QtAdapter& adapter, QtMdi& mdi, const ui::WindowClass& windowClass)
    : QtWindowBase(adapter), mdi_(mdi), class_(windowClass) {
  auto* sub = new SubWindow(this);
  sub_ = sub;
  client_ = new ClientWidget(this, sub);
  // It paints its own background: a control painted again (many times a second while a run
  // reports) then needs no paint of the frame, its title and all, beneath it.
  client_->setAutoFillBackground(true);
  sub->setWidget(client_);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  const QIcon icon = IconFile(class_.iconFile);
  if (!icon.isNull()) sub->setWindowIcon(icon);
}

QtChild::~QtChild() {
  if (sub_) {
    static_cast<SubWindow*>(sub_.data())->forget();
    delete sub_.data();
  }
}

intptr_t QtChild::send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  intptr_t result = 0;
  const bool ran = OnGui(life_, [&] {
    if (life_->destroyed) return;
    result = class_.proc ? class_.proc(this, message, wParam, lParam) : 0;
    if (message == ui::WM_CLOSE && result == 0 && !life_->destroyed) mdi_.destroyChild(this);
  });
  return ran ? result : 0;
}

void QtChild::close() { send(ui::WM_CLOSE); }
void QtChild::destroy() { mdi_.destroyChild(this); }

// ---- MDI client -------------------------------------------------------------------------------

QtMdi::QtMdi(QtAdapter& adapter, QMdiArea* area, ui::Window* frame)
    : adapter_(adapter), area_(area), frame_(frame) {
  // Direct: the area emits on the GUI thread while it changes the active child, and the order
  // and the children's activation messages must follow at once.
  connect(area, &QMdiArea::subWindowActivated, this, &QtMdi::onActivated, Qt::DirectConnection);
}

QtMdi::~QtMdi() {
  // The area reports activations while its children go: nothing is left to hear them.
  if (area_) area_->disconnect(this);
  order_.clear();
  children_.clear();
}

ui::Window* QtMdi::createChild(std::string_view className, intptr_t createData) {
  const ui::WindowClass* c = adapter_.findClass(className);
  if (!c || !area_) return nullptr;
  auto child = std::make_unique<QtChild>(adapter_, *this, *c);
  QtChild* raw = child.get();
  children_.push_back(std::move(child));
  // The default place and size: a cascade step below the last child, three quarters of the area.
  const int step = 24 * static_cast<int>((children_.size() - 1) % 8);
  const ui::Size size = ui::DefaultChildSize(AreaSize(area_));
  raw->subWindow()->setGeometry(step, step, size.width, size.height);
  if (raw->send(ui::WM_CREATE, 0, createData) == -1) {
    destroyChild(raw);
    return nullptr;
  }
  area_->addSubWindow(raw->subWindow());
  raw->subWindow()->show();
  raw->send(ui::WM_SIZE);
  activate(raw);
  return raw;
}

ui::Window* QtMdi::activeChild() const { return order_.empty() ? nullptr : order_.front(); }

void QtMdi::activateOrder(std::vector<ui::Window*> order) {
  ui::Window* old = activeChild();
  order_ = std::move(order);
  ui::Window* now = activeChild();
  if (now && area_) {
    reordering_ = true;
    area_->setActiveSubWindow(static_cast<QtChild*>(now)->subWindow());
    reordering_ = false;
  }
  if (ui::SendActivationChange(old, now) && now) now->send(ui::WM_SETFOCUS);
}

void QtMdi::onActivated(QMdiSubWindow* sub) {
  // The area reports null when the frame loses the activation to another window (a modeless
  // dialog): the active child stays what it was.
  if (reordering_ || !sub) return;
  for (const auto& c : children_)
    if (c->subWindow() == sub && c.get() != activeChild()) {
      activate(c.get());
      return;
    }
}

void QtMdi::activate(ui::Window* child) {
  std::vector<ui::Window*> order = order_;
  auto it = std::find(order.begin(), order.end(), child);
  if (it == order.end()) {
    bool known = false;
    for (const auto& c : children_) known |= c.get() == child;
    if (!known) return;
  } else {
    order.erase(it);
  }
  order.insert(order.begin(), child);
  activateOrder(order);
}

void QtMdi::next(bool previous) {
  std::vector<ui::Window*> order = order_;
  if (order.size() < 2) return;
  ui::MdiNext(order, previous);
  activateOrder(order);
}

void QtMdi::tile() {
  if (area_) area_->tileSubWindows();
}
void QtMdi::cascade() {
  if (!area_) return;
  // The least recently active child first, so that the active one ends on top; minimised
  // children stay where they are.
  std::vector<QMdiSubWindow*> subs;
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    QMdiSubWindow* sub = static_cast<QtChild*>(*it)->subWindow();
    if (sub && sub->isVisible() && !sub->isMinimized()) subs.push_back(sub);
  }
  if (subs.empty()) return;
  // One step is the height of a child's title bar, so that every caption stays readable.
  const int step =
      std::max(subs.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subs.front()),
               16) +
      4;
  const std::vector<ui::Rect> places = ui::CascadePlaces(AreaSize(area_), subs.size(), step);
  reordering_ = true;
  for (size_t i = 0; i < subs.size(); ++i) {
    if (subs[i]->isMaximized()) subs[i]->showNormal();
    subs[i]->setGeometry(places[i].x, places[i].y, places[i].width, places[i].height);
    subs[i]->raise();
  }
  reordering_ = false;
}
void QtMdi::arrangeIcons() {
  if (!area_) return;
  // Minimised children line up along the bottom edge of the area, left to right.
  int x = 0;
  for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
    if (!sub->isMinimized()) continue;
    const QSize s = sub->size();
    if (x + s.width() > area_->width() && x > 0) x = 0;
    sub->move(x, area_->height() - s.height());
    x += s.width();
  }
}

void QtMdi::destroyChild(ui::Window* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  QtChild* target = it->get();
  if (target->life()->destroyed) return;
  target->life()->abandon();
  target->send(ui::WM_DESTROY);
  target->life()->destroyed = true;
  const bool wasActive = activeChild() == target;
  std::erase(order_, target);
  std::unique_ptr<QtChild> owned = std::move(*it);
  children_.erase(it);
  if (QMdiSubWindow* sub = owned->subWindow()) {
    // The area would activate a child of its own choice; the next in MDI order follows instead.
    reordering_ = true;
    sub->hide();
    if (area_) area_->removeSubWindow(sub);
    reordering_ = false;
  }
  adapter_.keep(std::move(owned));
  if (wasActive && order_.empty() && frame_) frame_->send(ui::WM_MDIACTIVATE, 0, 0);
  if (wasActive && !order_.empty()) {
    std::vector<ui::Window*> order = order_;
    order_.clear();
    activateOrder(order);
  }
}

std::vector<ui::Window*> QtMdi::children() const { return order_; }

std::vector<QtChild*> QtMdi::creationOrder() const {
  std::vector<QtChild*> out;
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

// ---- Frame ------------------------------------------------------------------------------------

QtFrame::QtFrame(QtAdapter& adapter, const ui::FrameSpec& spec)
    : QtWindowBase(adapter), spec_(spec) {
  auto* w = new MainWindow(this);
  window_ = w;
  caption_ = spec.title;
  w->setWindowTitle(ToQString(spec.title));
  const QIcon icon = IconFile(spec.iconFile);
  if (!icon.isNull()) w->setWindowIcon(icon);
  buildMenu();
  buildToolbar();
  auto* area = new QMdiArea(w);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  w->setCentralWidget(area);
  mdi_ = std::make_unique<QtMdi>(adapter, area, this);
  // The position is the frame's (decorations included), as restoredRect() reads it back, so the
  // place does not drift from one run to the next under a window manager.
  w->move(spec.rect.x, spec.rect.y);
  w->resize(std::max(spec.rect.width, 100), std::max(spec.rect.height, 80));
}

QtFrame::~QtFrame() {
  mdi_.reset();
  if (window_) {
    static_cast<MainWindow*>(window_.data())->forget();
    delete window_.data();
  }
}

void QtFrame::buildMenu() {
  if (!spec_.menu) return;
  int index = 0;
  for (const ui::MenuPopup& popup : spec_.menu->popups) {
    QMenu* menu = window_->menuBar()->addMenu(ToQString(popup.text));
    for (const ui::MenuItem& item : popup.items) {
      if (item.flags & ui::MF_SEPARATOR) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(ToQString(item.text));
      a->setEnabled(!(item.flags & ui::MF_GRAYED));
      const int command = item.command;
      // Direct: menus trigger on the GUI thread; the frame's procedure runs the command at once.
      QObject::connect(
          a, &QAction::triggered, window_,
          [this, command] { send(ui::WM_COMMAND, static_cast<uintptr_t>(command)); },
          Qt::DirectConnection);
      menuActions_[command] = a;
    }
    if (index == spec_.windowMenu) {
      windowMenu_ = menu;
      // Direct: the list of children is filled in just before the menu shows.
      QObject::connect(
          menu, &QMenu::aboutToShow, window_, [this] { fillWindowMenu(); }, Qt::DirectConnection);
    }
    ++index;
  }
}

void QtFrame::fillWindowMenu() {
  for (QAction* a : childActions_) {
    windowMenu_->removeAction(a);
    a->deleteLater();
  }
  childActions_.clear();
  const std::vector<QtChild*> kids = mdi_->creationOrder();
  for (size_t n = 0; n < kids.size(); ++n) {
    QAction* a =
        windowMenu_->addAction(QString("&%1 %2").arg(n + 1).arg(ToQString(kids[n]->caption())));
    a->setCheckable(true);
    a->setChecked(kids[n] == mdi_->activeChild());
    const uintptr_t command = static_cast<uintptr_t>(spec_.firstChildCommand) + n;
    // Direct: as for every menu item.
    QObject::connect(
        a, &QAction::triggered, window_, [this, command] { send(ui::WM_COMMAND, command); },
        Qt::DirectConnection);
    childActions_.push_back(a);
  }
}

void QtFrame::buildToolbar() {
  if (!spec_.toolbar) return;
  toolbar_ = new QToolBar(window_);
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setIconSize(QSize(16, 16));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->setFixedHeight(42);  // the frame's fixed band for the toolbar
  for (const ui::ToolbarButton& b : spec_.toolbar->buttons) {
    if (b.image < 0) {
      toolbar_->addSeparator();
      continue;
    }
    QString label;
    if (b.label >= 0 && b.label < static_cast<int>(spec_.toolbar->labels.size()))
      label = ToQString(spec_.toolbar->labels[static_cast<size_t>(b.label)]);
    QAction* a = toolbar_->addAction(ToolbarIcon(*spec_.toolbar, b.image), label);
    a->setEnabled(b.enabled);
    const int command = b.command;
    // Direct: toolbar buttons trigger on the GUI thread.
    QObject::connect(
        a, &QAction::triggered, window_,
        [this, command] { send(ui::WM_COMMAND, static_cast<uintptr_t>(command)); },
        Qt::DirectConnection);
    buttonActions_[command] = a;
  }
  window_->addToolBar(Qt::TopToolBarArea, toolbar_);
}

intptr_t QtFrame::send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  intptr_t result = 0;
  const bool ran = OnGui(life_, [&] {
    if (life_->destroyed) return;
    result = spec_.proc ? spec_.proc(this, message, wParam, lParam) : 0;
    if (life_->destroyed) return;
    if (message == ui::WM_CLOSE && result == 0) destroy();
    if (message == ui::WM_COMMAND && result == 0 && mdi_) {
      // Default frame processing: an entry of the Window menu's list activates its child.
      const auto n = static_cast<intptr_t>(wParam) - spec_.firstChildCommand;
      const std::vector<QtChild*> kids = mdi_->creationOrder();
      if (n >= 0 && n < static_cast<intptr_t>(kids.size()))
        mdi_->activate(kids[static_cast<size_t>(n)]);
    }
  });
  return ran ? result : 0;
}

void QtFrame::close() { send(ui::WM_CLOSE); }

void QtFrame::destroy() {
  if (!IsGuiThread() || life_->destroyed) return;
  for (ui::Window* c : mdi_->children()) mdi_->destroyChild(c);
  send(ui::WM_DESTROY);
  life_->abandon();
  life_->destroyed = true;
  if (window_) window_->hide();
}

void QtFrame::enableMenuItem(int command, bool enabled) {
  OnGui(life_, [&] {
    if (auto it = menuActions_.find(command); it != menuActions_.end())
      it->second->setEnabled(enabled);
  });
}
bool QtFrame::isMenuItemEnabled(int command) const {
  return OnGuiResult(life_, false, [&] {
    auto it = menuActions_.find(command);
    return it != menuActions_.end() && it->second->isEnabled();
  });
}
void QtFrame::enableButton(int command, bool enabled) {
  OnGui(life_, [&] {
    if (auto it = buttonActions_.find(command); it != buttonActions_.end())
      it->second->setEnabled(enabled);
  });
}
bool QtFrame::isButtonEnabled(int command) const {
  return OnGuiResult(life_, false, [&] {
    auto it = buttonActions_.find(command);
    return it != buttonActions_.end() && it->second->isEnabled();
  });
}

int QtFrame::textLineHeight() const {
  return OnGuiResult(life_, 16, [&] {
    const QFontMetrics m(window_ ? window_->font() : QFont());
    return m.height() + m.leading();
  });
}

ui::Rect QtFrame::restoredRect() const {
  return OnGuiResult(life_, ui::Rect{}, [&] {
    if (!window_) return ui::Rect{};
    const QRect r = (window_->isMaximized() || window_->isMinimized() || window_->isFullScreen())
                        ? window_->normalGeometry()
                        : QRect(window_->pos(), window_->size());
    return ui::Rect{r.x(), r.y(), r.width(), r.height()};
  });
}

void QtFrame::show() {
  OnGui(life_, [&] {
    if (!window_) return;
    window_->show();
    if (QWindow* h = window_->windowHandle()) h->installEventFilter(&adapter_);
  });
}

void QtFrame::firstPaint() {
  if (painted_) return;
  painted_ = true;
  send(ui::WM_PAINT);
}

int QtFrame::acceleratorFor(int qtKey, Qt::KeyboardModifiers modifiers) const {
  if (!spec_.accelerators) return 0;
  uint8_t mods = 0;
  if (modifiers & Qt::ControlModifier) mods |= ui::FCONTROL;
  if (modifiers & Qt::AltModifier) mods |= ui::FALT;
  if (modifiers & Qt::ShiftModifier) mods |= ui::FSHIFT;
  for (const ui::Accelerator& a : spec_.accelerators->entries) {
    const uint8_t want = a.flags & (ui::FCONTROL | ui::FALT | ui::FSHIFT);
    if (want == mods && static_cast<int>(a.key) == qtKey) return a.command;
  }
  return 0;
}

}  // namespace lyr::qt
