// The Qt 6 Widgets adapter.
#include "platform/qt/qt_adapter.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <functional>

#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_windows.h"
#include "platform/qt/text_codec.h"

namespace lyr::qt {

namespace {

std::shared_ptr<WindowLife> LifeOf(ui::Window* window) {
  if (auto* c = dynamic_cast<QtChild*>(window)) return c->life();
  if (auto* f = dynamic_cast<QtFrame*>(window)) return f->life();
  return nullptr;
}

}  // namespace

QtAdapter::QtAdapter() : boxLife_(std::make_shared<WindowLife>()) {
  qApp->installEventFilter(this);
}

QtAdapter::~QtAdapter() {
  qApp->removeEventFilter(this);
  kept_.clear();
  dialogs_.clear();
  frame_.reset();
}

QWidget* QtAdapter::WidgetOf(ui::Window* window) {
  if (!window) return nullptr;
  if (auto* c = dynamic_cast<QtChild*>(window)) return c->subWindow();
  if (auto* f = dynamic_cast<QtFrame*>(window)) return f->mainWindow();
  if (auto* d = dynamic_cast<QtDialog*>(window)) return d->widget();
  return nullptr;
}

bool QtAdapter::registerClass(const ui::WindowClass& windowClass) {
  if (windowClass.name.empty() || !windowClass.proc) return false;
  for (const auto& c : classes_)
    if (c.name == windowClass.name) return false;
  classes_.push_back(windowClass);
  return true;
}

void QtAdapter::unregisterClass(std::string_view name) {
  std::erase_if(classes_, [&](const ui::WindowClass& c) { return c.name == name; });
}

const ui::WindowClass* QtAdapter::findClass(std::string_view name) const {
  for (const auto& c : classes_)
    if (c.name == name) return &c;
  return nullptr;
}

ui::FrameWindow* QtAdapter::createFrame(const ui::FrameSpec& spec) {
  if (frame_) return nullptr;
  frame_ = std::make_unique<QtFrame>(*this, spec);
  frame_->send(ui::WM_CREATE, 0, spec.createData);
  frame_->send(ui::WM_SIZE);
  return frame_.get();
}

ui::Dialog* QtAdapter::createDialog(const ui::DialogTemplate& templ, ui::DialogProc proc,
                                    intptr_t param, ui::Window* owner) {
  auto dialog = std::make_unique<QtDialog>(*this, templ, proc, param, owner, false);
  QtDialog* raw = dialog.get();
  dialogs_.push_back(std::move(dialog));
  raw->send(ui::WM_INITDIALOG, 0, param);
  raw->start();
  return raw;
}

intptr_t QtAdapter::runModal(const ui::DialogTemplate& templ, ui::DialogProc proc, intptr_t param,
                             ui::Window* owner) {
  auto dialog = std::make_unique<QtDialog>(*this, templ, proc, param, owner, true);
  QtDialog* raw = dialog.get();
  dialogs_.push_back(std::move(dialog));
  raw->send(ui::WM_INITDIALOG, 0, param);
  raw->start();
  const intptr_t result = raw->ended() ? raw->result() : 2;
  dialogEnded(raw);
  return result;
}

void QtAdapter::dialogEnded(QtDialog* dialog) {
  auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
                         [&](const auto& d) { return d.get() == dialog; });
  if (it == dialogs_.end()) return;
  kept_.push_back(std::move(*it));
  dialogs_.erase(it);
}

bool QtAdapter::isDialogOpen(const ui::Dialog* dialog) const {
  return std::any_of(dialogs_.begin(), dialogs_.end(),
                     [&](const auto& d) { return d.get() == dialog && !d->ended(); });
}

void QtAdapter::keep(std::unique_ptr<ui::Window> window) {
  if (window) kept_.push_back(std::move(window));
}

int CaptionWidth(const QString& caption) {
  // The title bar's font is the window manager's: the application's, a little larger, is near
  // enough; the close button and the margins take the rest.
  QFont font = QApplication::font();
  font.setPointSizeF(font.pointSizeF() * 1.2);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption) + 96;
}

void WidenForCaption(QMessageBox& box) {
  // The box sets its own fixed size from its layout: a spacer across the layout's last row keeps
  // it at least as wide as its caption.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(
      new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
      grid->rowCount(), 0, 1, grid->columnCount());
}

int QtAdapter::messageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                          uint32_t flags) {
  std::shared_ptr<WindowLife> life = LifeOf(owner);
  if (!life) life = boxLife_;
  int buttons[3];
  const int n = ui::MessageBoxButtons(flags, buttons);
  // The box runs a loop of its own, during which a worker that asked for it may leave (its window
  // abandoned): the call owns everything it uses, the answer included.
  auto answer = std::make_shared<std::atomic<int>>(buttons[n - 1]);
  std::vector<int> answers(buttons, buttons + n);
  QPointer<QWidget> parent = WidgetOf(owner);
  const std::function<void()> show = [answer, answers, parent, text = std::string(text),
                                      caption = std::string(caption), flags] {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & ui::MB_ICONS) {
      case ui::MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
      case ui::MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
      case ui::MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
      case ui::MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
      default:
        break;
    }
    QMessageBox box(icon, ToQString(caption), ToQString(text), QMessageBox::NoButton, parent);
    KeepOnlyCloseButton(&box);
    WidenForCaption(box);
    // The window that was active before the box gets the keyboard back after it.
    const QPointer<QWidget> before =
        QApplication::activeWindow() ? QApplication::activeWindow() : parent.data();
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (int id : answers) {
      if (id == ui::IDSKIPALL) {
        map.emplace_back(box.addButton(QStringLiteral("Skip &all"), QMessageBox::AcceptRole), id);
        continue;
      }
      QMessageBox::StandardButton b = QMessageBox::Ok;
      switch (id) {
        case ui::IDOK:
          b = QMessageBox::Ok;
          break;
        case ui::IDCANCEL:
          b = QMessageBox::Cancel;
          break;
        case ui::IDABORT:
          b = QMessageBox::Abort;
          break;
        case ui::IDRETRY:
          b = QMessageBox::Retry;
          break;
        case ui::IDIGNORE:
          b = QMessageBox::Ignore;
          break;
        case ui::IDYES:
          b = QMessageBox::Yes;
          break;
        case ui::IDNO:
          b = QMessageBox::No;
          break;
      }
      map.emplace_back(box.addButton(b), id);
    }
    box.setDefaultButton(static_cast<QPushButton*>(map.front().first));
    // Escape gives the last button (Cancel where the box has one), as the close box does.
    box.setEscapeButton(map.back().first);
    box.exec();
    GiveFocusBack(before);
    *answer = map.back().second;
    for (const auto& [button, id] : map)
      if (box.clickedButton() == button) *answer = id;
  };
  OnGui(life, show);
  return *answer;
}

int QtAdapter::popupMenu(ui::Window* owner, int x, int y, std::span<const ui::MenuItem> items) {
  QWidget* parent = WidgetOf(owner);
  QMenu menu(parent);
  for (const ui::MenuItem& item : items) {
    if (item.flags & ui::MF_SEPARATOR) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(ToQString(item.text));
    action->setData(item.command);
    action->setEnabled(!(item.flags & ui::MF_GRAYED));
  }
  const QPoint at = parent ? parent->mapToGlobal(QPoint(x, y)) : QCursor::pos();
  const QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : 0;
}

void QtAdapter::setClipboardText(std::string_view text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ToQString(text));
}

bool QtAdapter::chooseFile(ui::FileNameRecord& record, bool save) {
  QFileDialog dialog(WidgetOf(record.owner), ToQString(record.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Without OFN_FILEMUSTEXIST the open chooser takes a name that does not exist yet, as the
  // platform's does (an editor window on a new file creates it when saved).
  dialog.setFileMode(save || !(record.flags & ui::OFN_FILEMUSTEXIST) ? QFileDialog::AnyFile
                                                                     : QFileDialog::ExistingFile);
  if (save && !(record.flags & ui::OFN_OVERWRITEPROMPT))
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!record.fileName.empty()) dialog.selectFile(QFile::decodeName(record.fileName.c_str()));
  const QPointer<QWidget> before = QApplication::activeWindow();
  const int shown = dialog.exec();
  GiveFocusBack(before);
  if (shown != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QByteArray chosen = QFile::encodeName(dialog.selectedFiles().front());
  if (chosen.isEmpty() || chosen.size() >= ui::kFileNameCapacity) return false;
  record.fileName = chosen.toStdString();
  return true;
}

bool QtAdapter::openFileName(ui::FileNameRecord& record) { return chooseFile(record, false); }
bool QtAdapter::saveFileName(ui::FileNameRecord& record) { return chooseFile(record, true); }

bool QtAdapter::chooseFont(ui::Window* owner, ui::FontDescription& font, bool fixedPitchOnly) {
  QFont initial;
  if (!font.face.empty()) {
    initial = QFont(ToQString(font.face));
    if (font.weight > 0)
      initial.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    if (font.height != 0) initial.setPixelSize(std::abs(font.height));
  } else {
    initial = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  }
  QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
  if (fixedPitchOnly) options |= QFontDialog::MonospacedFonts;
  bool ok = false;
  const QPointer<QWidget> before = QApplication::activeWindow();
  const QFont chosen = QFontDialog::getFont(&ok, initial, WidgetOf(owner), "Font", options);
  GiveFocusBack(before);
  if (!ok) return false;
  font.face = EncodeText(chosen.family(), TextEncoding::kUtf8);
  font.weight = chosen.weight();
  font.height = -QFontInfo(chosen).pixelSize();
  font.fixedPitch = fixedPitchOnly;
  return true;
}

int QtAdapter::run() { return QApplication::exec(); }

void QtAdapter::quit(int code) { QApplication::exit(code); }

bool QtAdapter::eventFilter(QObject* watched, QEvent* event) {
  if (!frame_ || frame_->life()->destroyed) return false;
  if (event->type() == QEvent::Expose && watched == frame_->mainWindow()->windowHandle()) {
    if (frame_->mainWindow()->windowHandle()->isExposed()) {
      // Queued: the first-paint work (the focus to the start-up dialog) runs after the frame's
      // own expose handling, from the event loop.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (frame_) frame_->firstPaint();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
  const bool press = event->type() == QEvent::KeyPress;
  if ((!press && event->type() != QEvent::ShortcutOverride) || !watched->isWidgetType())
    return false;
  // The MDI system keys and the accelerator table come before any focused widget, a modeless
  // dialog's included; a modal dialog runs its own loop, which does not offer keys to them.
  if (QApplication::activeModalWidget()) return false;
  QWidget* top = static_cast<QWidget*>(watched)->window();
  QWidget* main = frame_->mainWindow();
  if (top != main && top->parentWidget() != main) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // First the MDI system keys: Ctrl+F4 closes the active child, Ctrl+F6 (Ctrl+Tab) activates the
  // next one, Ctrl+Shift+F6 (Ctrl+Shift+Tab) the previous one.
  const Qt::KeyboardModifiers mods =
      key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  int system = 0;
  if (mods == Qt::ControlModifier && key->key() == Qt::Key_F4) system = 1;
  if (mods == Qt::ControlModifier && (key->key() == Qt::Key_F6 || key->key() == Qt::Key_Tab))
    system = 2;
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
      (key->key() == Qt::Key_F6 || key->key() == Qt::Key_Backtab))
    system = 3;
  ui::MdiClient* mdi = frame_->mdiClient();
  if (system != 0 && mdi && mdi->activeChild()) {
    if (!press) {
      event->accept();
      return true;
    }
    if (system == 1) mdi->activeChild()->close();
    if (system == 2) mdi->next(false);
    if (system == 3) mdi->next(true);
    return true;
  }
  const int command = frame_->acceleratorFor(key->key(), key->modifiers());
  if (command == 0) return false;
  if (!press) {
    // Claimed before the shortcuts (a dialog's mnemonics) see it, so it arrives as a key press.
    event->accept();
    return true;
  }
  // A command whose menu item is grayed is not sent; the key is taken all the same.
  if (frame_->isMenuItemEnabled(command))
    frame_->send(ui::WM_COMMAND, ui::AcceleratorCommand(command));
  return true;
}

}  // namespace lyr::qt
