// Dialogs of the Qt adapter, built from templates.
#include "platform/qt/qt_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/item_order.h"
#include "platform/qt/qt_adapter.h"
#include "platform/ui/template_rules.h"
#include "platform/text_lines.h"

namespace lyr::qt {

namespace {

// The widget of a dialog: keys and the close box become the dialog's commands.
class DialogWidget : public QDialog {
 public:
  DialogWidget(QWidget* parent, QtDialog* port) : QDialog(parent), port_(port) {}
  // Cuts the link to the port. The handlers below test port_ for null, so keys and close events
  // that arrive while the widget is being destroyed do nothing.
  void forget() { port_ = nullptr; }

  // QDialog::reject() is not called, so the window stays open until the dialog procedure answers
  // IDCANCEL with end().
  void reject() override {
    if (port_) port_->command(ui::IDCANCEL);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!port_) return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      // A focused push button gives its own number, as it is the default button while focused.
      QWidget* focus = focusWidget();
      // idOf() gives 0 for a widget that is no control of the template, and a focused edit or list
      // is not asked at all; both cases fall back to IDOK.
      const int id = qobject_cast<QPushButton*>(focus) ? port_->idOf(focus) : 0;
      port_->command(id > 0 ? id : ui::IDOK);
      return;
    }
    if (e->key() == Qt::Key_Escape) {
      port_->command(ui::IDCANCEL);
      return;
    }
    QDialog::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    // Ignoring the event keeps Qt from hiding the window; the close box is only a request, and the
    // procedure decides whether to call end().
    e->ignore();
    if (port_) port_->command(ui::IDCANCEL);
  }

 private:
  QtDialog* port_;
};

// A multi-line edit as a script box: its lines are the edit's lines; its text has them joined by
// CR LF, as a multi-line edit box gives it.
class QtScriptBox : public ui::ScriptBox {
 public:
  // The edit belongs to the dialog widget, not to this object. The QPointer turns null when the
  // edit is destroyed, and the methods then act as for an empty box.
  explicit QtScriptBox(QPlainTextEdit* edit) : edit_(edit) {}
  // Each call encodes and splits the whole text again, so a loop over line() costs the full text
  // once per line. Without an edit the count is 1, for one empty line.
  int lineCount() const override { return static_cast<int>(lines().size()); }
  std::string line(int index) const override {
    const auto l = lines();
    return (index >= 0 && index < static_cast<int>(l.size())) ? l[static_cast<size_t>(index)]
                                                              : std::string();
  }
  std::string text() const override {
    std::string out;
    const auto l = lines();
    // The separator goes before each line but the first: lines "a" and "b" give "a\r\nb", with no
    // line end after the last.
    for (size_t i = 0; i < l.size(); ++i) out += (i ? "\r\n" : "") + l[i];
    return out;
  }
  void setText(std::string_view text) override {
    if (!edit_) return;
    // The limit counts bytes and is applied before decoding, so it does not depend on how many
    // characters the bytes make.
    const std::string cut(text.substr(0, ui::kDefaultScriptBoxLimit));
    std::string joined;
    const auto l = platform::SplitEditLines(cut);
    // The edit gets plain "\n" between lines, whatever line ends the caller used; text() puts CR
    // LF back.
    for (size_t i = 0; i < l.size(); ++i) joined += (i ? "\n" : "") + l[i];
    const DecodedText d = DecodeBytes(joined);
    // Kept so that lines() turns the shown text back into bytes of the same encoding; the user's
    // later typing is encoded with it too.
    encoding_ = d.encoding;
    edit_->setPlainText(d.text);
  }
  size_t textLimit() const override { return ui::kDefaultScriptBoxLimit; }

 private:
  std::vector<std::string> lines() const {
    if (!edit_) return {""};
    return platform::SplitEditLines(EncodeText(edit_->toPlainText(), encoding_));
  }
  QPointer<QPlainTextEdit> edit_;
  TextEncoding encoding_ = TextEncoding::kUtf8;
};

// Check boxes and radio buttons keep the gap between box and label that the templates were drawn
// for: the desktop style's wider gap would cut labels that fill their template width.
class TemplateButtonStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // Pixels. Other metrics go on to the desktop's style.
    if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing) return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// One style object serves the check boxes and radio buttons of all dialogs, because
// QWidget::setStyle() does not take ownership. The QPointer turns null when the application
// deletes the style, so a later call makes a new one instead of using a dead pointer.
QStyle* ButtonStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new TemplateButtonStyle;
    style->setParent(qApp);  // goes with the application
  }
  return style;
}

// A static text's label: "&x" shows x (the mnemonic), "&&" one "&".
QString LabelText(std::string_view bytes) {
  const QString t = ToQString(bytes);
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    // Skips the "&" and takes the next character as it is, so "&Save && exit" shows "Save & exit".
    // A "&" at the very end has nothing to mark and is kept.
    if (t[i] == '&' && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

}  // namespace

// CustomizeWindowHint drops the default title bar buttons, so just the hints named here apply.
// Changing the flags hides a window that is already shown, so call this before show().
void KeepOnlyCloseButton(QWidget* window) {
  window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

// Does nothing for a null widget or when its window is hidden, so a dialog without an owner needs
// no check by the caller.
void GiveFocusBack(QWidget* widget) {
  if (!widget) return;
  QWidget* top = widget->window();
  if (!top || !top->isVisible()) return;
  top->activateWindow();
  // The widget that had the focus in that window gets it again (the window remembers it).
  if (QWidget* focus = top->focusWidget()) focus->setFocus(Qt::ActiveWindowFocusReason);
}

QFont TemplateFont(const ui::DialogTemplate& templ) {
  // A missing face and "Helv" both become the generic "Sans Serif"; the style hint below guides
  // Qt's choice when a named face is not installed.
  QFont f(templ.fontFace && std::string_view(templ.fontFace) != "Helv" ? templ.fontFace
                                                                       : "Sans Serif");
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(templ.fontSize > 0 ? templ.fontSize : 8);
  return f;
}

// The horizontal base is the average advance of the 52 letters, kept as a fraction: an alphabet
// 338 pixels wide gives 338 / 52 = 6.5. Rounding here would add up over the width of a dialog.
DialogUnits UnitsOf(const QFont& font) {
  const QFontMetricsF m(font);
  DialogUnits u;
  u.baseX = m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
  u.baseY = m.height();
  return u;
}

// Builds the whole window but does not show it; start() does that. The entries of controls_ point
// into templ_.controls, so that list must stay unchanged for the life of the dialog.
QtDialog::QtDialog(QtAdapter& adapter, const ui::DialogTemplate& templ, ui::DialogProc proc,
                   intptr_t param, ui::Window* owner, bool modal)
    : adapter_(adapter),
      templ_(templ),
      proc_(proc),
      param_(param),
      owner_(owner),
      modal_(modal),
      life_(std::make_shared<WindowLife>()) {
  QWidget* ownerWidget = QtAdapter::WidgetOf(owner);
  ownerWidget_ = ownerWidget;
  auto* d = new DialogWidget(ownerWidget, this);
  dialog_ = d;
  KeepOnlyCloseButton(d);
  d->setModal(modal);
  d->setObjectName(templ.name);
  caption_ = templ.caption ? templ.caption : "";
  d->setWindowTitle(ToQString(caption_));
  // Must come before build(): the controls inherit this font, and both build() and the size below
  // measure it to turn template units into pixels.
  d->setFont(TemplateFont(templ));
  build();
  const DialogUnits u = UnitsOf(d->font());
  // A fixed size, since the controls are placed once by build() and no layout would move them.
  d->setFixedSize(u.x(templ.cx), u.y(templ.cy));
  QPoint origin(0, 0);
  // The template's position counts from the top left corner of the owner's client area. With that
  // corner at (100, 50) and an offset of 15 by 20 pixels the dialog goes to (115, 70); without an
  // owner it counts from the screen's origin.
  if (ownerWidget) origin = ownerWidget->mapToGlobal(QPoint(0, 0));
  d->move(origin.x() + u.x(templ.x), origin.y() + u.y(templ.y));
}

// The owner's widget is the Qt parent and may have deleted the dialog already; dialog_ is then
// null. Otherwise forget() comes first, because deleting the widget can still deliver events that
// would call into this half-destroyed object.
QtDialog::~QtDialog() {
  if (dialog_) {
    static_cast<DialogWidget*>(dialog_.data())->forget();
    delete dialog_.data();
  }
}

// Makes one widget and one Control entry per template control, in template order. That order
// counts later: Qt's default tab order follows creation, find() takes the first entry with an id,
// and setControlFocus(0) takes the first control that can have the focus.
void QtDialog::build() {
  const DialogUnits u = UnitsOf(dialog_->font());
  // Keyed by the template index of a group's first radio button.
  std::map<size_t, QButtonGroup*> groups;
  for (size_t i = 0; i < templ_.controls.size(); ++i) {
    const ui::ControlTemplate& c = templ_.controls[i];
    const std::string text = c.text ? c.text : "";
    QWidget* w = nullptr;
    Control entry;
    entry.templ = &c;
    // Cut to 16 bits, as command() packs it; the connections below capture this value and not the
    // template's own.
    const auto id = static_cast<uint16_t>(c.id);
    switch (c.kind) {
      case ui::ControlKind::Static: {
        auto* l = new QLabel(LabelText(text), dialog_);
        // The label shows its text without mnemonic marks, from which the original cannot be
        // rebuilt, so the bytes are kept beside it for text() to return.
        l->setProperty("lyrBytes", QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        // Otherwise Qt would guess the format and could read a text with tags as markup.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(((c.style & ui::kCentered) ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignTop);
        if (c.style & ui::kSunken) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w = l;
        break;
      }
      case ui::ControlKind::Edit:
        if (c.style & ui::kMultiline) {
          auto* e = new QPlainTextEdit(dialog_);
          e->setLineWrapMode(QPlainTextEdit::NoWrap);
          e->setReadOnly(c.style & ui::kReadOnly);
          // Tab moves on to the next control instead of entering a tab character.
          e->setTabChangesFocus(true);
          scriptBoxes_.push_back(std::make_unique<QtScriptBox>(e));
          // The raw pointer stays valid while scriptBoxes_ grows: the vector moves its
          // unique_ptrs, not the boxes they own.
          scriptBoxOf_.emplace_back(c.id, scriptBoxes_.back().get());
          w = e;
        } else {
          // The signal used is textEdited, which setText() does not emit, so the procedure gets
          // EN_CHANGE for the user's edits and may set the text in its handler without being
          // called again.
          auto* e = new QLineEdit(dialog_);
          e->setReadOnly(c.style & ui::kReadOnly);
          // Direct: the user's typing reaches the dialog procedure on the GUI thread at once.
          QObject::connect(
              e, &QLineEdit::textEdited, dialog_, [this, id] { command(id, ui::EN_CHANGE); },
              Qt::DirectConnection);
          w = e;
        }
        break;
      case ui::ControlKind::CheckBox: {
        QAbstractButton* b;
        // Looks like a push button but keeps a checked state; isChecked() and setChecked() reach
        // both kinds through QAbstractButton.
        if (c.style & ui::kPushLike) {
          auto* p = new QPushButton(ToQString(text), dialog_);
          p->setCheckable(true);
          p->setAutoDefault(false);
          b = p;
        } else {
          b = new QCheckBox(ToQString(text), dialog_);
          b->setStyle(ButtonStyle());
        }
        // Direct: a click toggles the box first, then the procedure hears of it.
        QObject::connect(
            b, &QAbstractButton::clicked, dialog_, [this, id] { command(id); },
            Qt::DirectConnection);
        w = b;
        break;
      }
      case ui::ControlKind::RadioButton: {
        auto* r = new QRadioButton(ToQString(text), dialog_);
        r->setStyle(ButtonStyle());
        // Radio buttons with the same parent would otherwise exclude each other across the whole
        // dialog; the button group below sets the bounds instead.
        r->setAutoExclusive(false);
        // Buttons at indexes 4, 5 and 6 whose group starts at 4 all find groups[4]; the first one
        // meets a null entry and creates the group.
        const size_t first = ui::RadioGroupOf(templ_, i).first;
        QButtonGroup*& g = groups[first];
        if (!g) {
          g = new QButtonGroup(dialog_);
          g->setExclusive(true);
        }
        g->addButton(r);
        entry.group = g;
        // Direct: as for check boxes.
        QObject::connect(
            r, &QAbstractButton::clicked, dialog_, [this, id] { command(id); },
            Qt::DirectConnection);
        w = r;
        break;
      }
      case ui::ControlKind::PushButton: {
        auto* p = new QPushButton(ToQString(text), dialog_);
        // An auto-default button handles Enter itself. With this off, the key goes up to
        // DialogWidget::keyPressEvent(), which sends the focused button's id.
        p->setAutoDefault(false);
        // Direct: the click is the command.
        QObject::connect(
            p, &QPushButton::clicked, dialog_, [this, id] { command(id); }, Qt::DirectConnection);
        w = p;
        break;
      }
      case ui::ControlKind::GroupBox: {
        auto* g = new QGroupBox(ToQString(text), dialog_);
        // The frame covers the controls drawn inside it; clicks have to pass through to them.
        // Lowering it after placement also puts it behind them on screen.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = g;
        break;
      }
      case ui::ControlKind::ComboBox: {
        auto* box = new QComboBox(dialog_);
        box->setEditable(!(c.style & ui::kDropDownList));
        // Without this, Enter in an editable box would add the typed text as an item, and the
        // box's rows would no longer match the entry's items.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The history is offered in a list under the box; what the user types stays as typed
        // (an inline completion would be taken on Tab or when the focus leaves). Names are
        // compared exactly, as the file system does.
        if (QCompleter* completer = box->completer()) {
          completer->setCompletionMode(QCompleter::PopupCompletion);
          completer->setCaseSensitivity(Qt::CaseSensitive);
        }
        // The template height of a combo box covers its opened list: 120 pixels with a 16 pixel
        // font show 7 rows, and 4 is the least. The inner max keeps the divisor above zero.
        box->setMaxVisibleItems(std::max(u.y(c.cy) / std::max(box->fontMetrics().height(), 1), 4));
        // Direct: the user's choice reaches the procedure at once.
        QObject::connect(
            box, &QComboBox::activated, dialog_, [this, id] { command(id, 1); },
            Qt::DirectConnection);
        w = box;
        break;
      }
      case ui::ControlKind::ListBox: {
        auto* list = new QListWidget(dialog_);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        if (!(c.style & ui::kHScroll)) list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without this style the list still lets the user select, but the procedure is told
        // nothing and has to ask through selection().
        if (c.style & ui::kNotify) {
          // Direct: selection and double click go to the procedure as they happen.
          QObject::connect(
              list, &QListWidget::itemClicked, dialog_, [this, id] { command(id, 1); },
              Qt::DirectConnection);
          QObject::connect(
              list, &QListWidget::itemDoubleClicked, dialog_,
              [this, id] { command(id, ui::LBN_DBLCLK); }, Qt::DirectConnection);
        }
        w = list;
        break;
      }
    }
    w->setProperty("lyrControl", c.id);
    int height = u.y(c.cy);
    // The template height was spent on the opened list above, so the closed box takes its natural
    // height.
    if (c.kind == ui::ControlKind::ComboBox) height = w->sizeHint().height();
    w->setGeometry(u.x(c.x), u.y(c.y), u.x(c.cx), height);
    w->setEnabled(!(c.style & ui::kDisabled));
    w->setVisible(!(c.style & ui::kHidden));
    if (c.kind == ui::ControlKind::GroupBox) w->lower();
    entry.widget = w;
    // text() encodes with this until setText() stores the encoding of a new text.
    entry.encoding = DecodeBytes(text).encoding;
    controls_.push_back(std::move(entry));
  }
}

ui::Adapter& QtDialog::adapter() { return adapter_; }

// Gives null for an unknown id and also when the widget is gone, so callers may use c->widget
// without a further check. If two controls share an id, the first in the template is the one
// found.
QtDialog::Control* QtDialog::find(int control) {
  for (Control& c : controls_)
    if (c.templ->id == control) return c.widget ? &c : nullptr;
  return nullptr;
}
const QtDialog::Control* QtDialog::find(int control) const {
  for (const Control& c : controls_)
    if (c.templ->id == control) return c.widget ? &c : nullptr;
  return nullptr;
}

// 0 means that the widget is no control of this dialog; the Enter handling relies on it.
int QtDialog::idOf(const QWidget* widget) const {
  for (const Control& c : controls_)
    if (c.widget == widget) return c.templ->id;
  return 0;
}

void QtDialog::setCaption(std::string_view text) {
  OnGui(life_, [&] {
    caption_ = text;
    if (dialog_) dialog_->setWindowTitle(ToQString(caption_));
  });
}
std::string QtDialog::caption() const {
  return OnGuiResult(life_, std::string(), [&] { return caption_; });
}
ui::Size QtDialog::clientSize() const {
  return OnGuiResult(life_, ui::Size{}, [&] {
    return dialog_ ? ui::Size{dialog_->width(), dialog_->height()} : ui::Size{};
  });
}

// Once end() has run, messages are dropped and answered with 0, so signals fired while the window
// closes do not reach the procedure.
intptr_t QtDialog::send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return OnGuiResult(life_, intptr_t{0}, [&]() -> intptr_t {
    if (ended_ || !proc_) return 0;
    return proc_(this, message, wParam, lParam);
  });
}

// Notification and id travel together in wParam, each cut to 16 bits. The procedure runs before
// this returns and may call end() on the dialog.
void QtDialog::command(int id, int notification) {
  send(ui::WM_COMMAND,
       ui::MakeCommand(static_cast<uint16_t>(id), static_cast<uint16_t>(notification)));
}

// Brings the window to the front but leaves the focus on the control that had it;
// setControlFocus() is the one that chooses a control.
void QtDialog::setFocus() {
  OnGui(life_, [&] {
    if (!dialog_) return;
    dialog_->raise();
    dialog_->activateWindow();
  });
}

bool QtDialog::isChecked(int control) const {
  return OnGuiResult(life_, false, [&] {
    const Control* c = find(control);
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget.data()) : nullptr;
    return b && b->isChecked();
  });
}

void QtDialog::setChecked(int control, bool checked) {
  OnGui(life_, [&] {
    Control* c = find(control);
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget.data()) : nullptr;
    if (!b) return;
    // An exclusive group refuses to uncheck its checked button; the program may leave a group
    // with none checked.
    if (c->group && !checked) c->group->setExclusive(false);
    // setChecked() does not emit clicked(), so the procedure gets no command for a change made by
    // the program.
    b->setChecked(checked);
    if (c->group && !checked) c->group->setExclusive(true);
  });
}

std::string QtDialog::text(int control) const {
  return OnGuiResult(life_, std::string(), [&]() -> std::string {
    const Control* c = find(control);
    if (!c) return {};
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return EncodeText(e->text(), c->encoding);
    // Lines are joined by "\n" here, unlike in the text of the control's script box, which uses CR
    // LF.
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
      return EncodeText(e->toPlainText(), c->encoding);
    if (auto* box = qobject_cast<QComboBox*>(w)) {
      const QString shown = box->currentText();
      // The index can stay on an item while the user types something else. With "src" chosen and
      // "src2" typed, the texts differ and the typed text is encoded instead.
      const int k = box->currentIndex();
      // A chosen item gives back its own bytes.
      if (k >= 0 && k < static_cast<int>(c->items.size()) && box->itemText(k) == shown)
        return c->items[static_cast<size_t>(k)];
      return EncodeText(shown, c->encoding);
    }
    if (auto* l = qobject_cast<QLabel*>(w))
      return l->property("lyrBytes").toByteArray().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return EncodeText(b->text(), c->encoding);
    if (auto* g = qobject_cast<QGroupBox*>(w)) return EncodeText(g->title(), c->encoding);
    return {};
  });
}

void QtDialog::setText(int control, std::string_view text) {
  OnGui(life_, [&] {
    Control* c = find(control);
    if (!c) return;
    const DecodedText d = DecodeBytes(text);
    // Stored before the widget is changed, so that text() turns the characters back into the
    // encoding the bytes came in.
    c->encoding = d.encoding;
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // The program's text is not cut by the typing limit.
      const int limit = e->maxLength();
      e->setMaxLength(std::max(limit, static_cast<int>(d.text.size())));
      e->setText(d.text);
      e->setMaxLength(limit);
      // setText() leaves the cursor at the end, which would scroll the start of a long text out of
      // view.
      e->setCursorPosition(0);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
      e->setPlainText(d.text);
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
      box->setEditText(d.text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      // Bytes and shown text must change together, since text() reads only the property.
      l->setProperty("lyrBytes", QByteArray(text.data(), static_cast<qsizetype>(text.size())));
      l->setText(LabelText(text));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->setText(d.text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      g->setTitle(d.text);
    }
  });
}

void QtDialog::enable(int control, bool enabled) {
  OnGui(life_, [&] {
    if (Control* c = find(control)) c->widget->setEnabled(enabled);
  });
}
bool QtDialog::isEnabled(int control) const {
  return OnGuiResult(life_, false, [&] {
    const Control* c = find(control);
    return c && c->widget->isEnabled();
  });
}
void QtDialog::show(int control, bool visible) {
  OnGui(life_, [&] {
    if (Control* c = find(control)) c->widget->setVisible(visible);
  });
}
bool QtDialog::isVisible(int control) const {
  return OnGuiResult(life_, false, [&] {
    const Control* c = find(control);
    // isHidden() is true just for a control hidden on purpose, so the answer is right even before
    // the dialog itself is shown, when isVisible() would be false for all of them.
    return c && !c->widget->isHidden();
  });
}

// The entry's items hold the original bytes, and their indexes must equal the widget's rows; so
// both get the new item at the same place. Text lookup and selection depend on this.
void QtDialog::addItem(int control, std::string_view text) {
  OnGui(life_, [&] {
    Control* c = find(control);
    if (!c) return;
    size_t at = c->items.size();
    if (c->templ->style & ui::kSorted) {
      // upper_bound goes past equal texts, so duplicates keep the order in which they were added:
      // a third item equal to rows 1 and 2 lands at row 3.
      at = static_cast<size_t>(std::upper_bound(c->items.begin(), c->items.end(), std::string(text),
                                                [](const std::string& a, const std::string& b) {
                                                  return platform::CompareItemTexts(a, b) < 0;
                                                }) -
                               c->items.begin());
    }
    c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(at), std::string(text));
    const QString shown = ToQString(text);
    if (auto* box = qobject_cast<QComboBox*>(c->widget.data())) {
      // The first item put into an empty box becomes the current one and would overwrite what the
      // user has typed, so the edit text is saved and set again.
      const QString edit = box->currentText();
      box->insertItem(static_cast<int>(at), shown);
      if (box->isEditable()) box->setEditText(edit);
    } else if (auto* list = qobject_cast<QListWidget*>(c->widget.data())) {
      list->insertItem(static_cast<int>(at), shown);
    }
  });
}

void QtDialog::clearItems(int control) {
  OnGui(life_, [&] {
    Control* c = find(control);
    if (!c) return;
    c->items.clear();
    if (auto* box = qobject_cast<QComboBox*>(c->widget.data())) {
      // clear() empties the edit field too; only the list is meant to go.
      const QString edit = box->currentText();
      box->clear();
      if (box->isEditable()) box->setEditText(edit);
    } else if (auto* list = qobject_cast<QListWidget*>(c->widget.data())) {
      list->clear();
    }
  });
}

int QtDialog::itemCount(int control) const {
  return OnGuiResult(life_, 0, [&] {
    const Control* c = find(control);
    return c ? static_cast<int>(c->items.size()) : 0;
  });
}

std::string QtDialog::itemText(int control, int index) const {
  return OnGuiResult(life_, std::string(), [&]() -> std::string {
    const Control* c = find(control);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
    return c->items[static_cast<size_t>(index)];
  });
}

int QtDialog::selection(int control) const {
  return OnGuiResult(life_, -1, [&] {
    const Control* c = find(control);
    if (!c) return -1;
    if (auto* box = qobject_cast<QComboBox*>(c->widget.data())) {
      const int k = box->currentIndex();
      // An index alone is not enough: after a first item is added to an editable box, index 0 is
      // current while the field still shows the user's text, and that counts as no selection.
      return (k >= 0 && box->itemText(k) == box->currentText()) ? k : -1;
    }
    if (auto* list = qobject_cast<QListWidget*>(c->widget.data())) {
      QListWidgetItem* item = list->currentItem();
      // A list can have a current row that is not selected, for instance after the selection was
      // cleared, so both are required.
      return item && item->isSelected() ? list->row(item) : -1;
    }
    return -1;
  });
}

// An index outside the items means no selection. The notifications connected in build() come from
// user actions, so the procedure is not told of this change.
void QtDialog::setSelection(int control, int index) {
  OnGui(life_, [&] {
    Control* c = find(control);
    if (!c) return;
    const bool inRange = index >= 0 && index < static_cast<int>(c->items.size());
    if (auto* box = qobject_cast<QComboBox*>(c->widget.data())) {
      box->setCurrentIndex(inRange ? index : -1);
    } else if (auto* list = qobject_cast<QListWidget*>(c->widget.data())) {
      if (inRange) {
        list->setCurrentRow(index);
      } else {
        // Clears the current row as well as the highlight, because selection() looks at both.
        list->clearSelection();
        list->setCurrentItem(nullptr);
      }
    }
  });
}

void QtDialog::setTextLimit(int control, int limit) {
  OnGui(life_, [&] {
    Control* c = find(control);
    if (!c) return;
    // Zero or a negative limit gives 32767. The limit counts characters of the field, not bytes,
    // and a drop-down list without a line edit ignores it.
    const int max = limit > 0 ? limit : 32767;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget.data())) e->setMaxLength(max);
    if (auto* box = qobject_cast<QComboBox*>(c->widget.data()))
      if (box->lineEdit()) box->lineEdit()->setMaxLength(max);
  });
}

void QtDialog::setControlFocus(int control) {
  OnGui(life_, [&] {
    if (!dialog_) return;
    dialog_->raise();
    dialog_->activateWindow();
    if (control != 0) {
      if (Control* c = find(control)) c->widget->setFocus(Qt::OtherFocusReason);
      return;
    }
    // For 0, takes the first control in template order that is enabled, not hidden and able to
    // take the focus; labels and group boxes fall out by their focus policy.
    for (const Control& c : controls_) {
      if (!c.widget || !c.widget->isEnabled() || c.widget->isHidden()) continue;
      if (c.widget->focusPolicy() == Qt::NoFocus) continue;
      c.widget->setFocus(Qt::OtherFocusReason);
      return;
    }
  });
}

// Only multi-line edits have one; other ids give null. The dialog keeps ownership, so the pointer
// must not outlive it.
ui::ScriptBox* QtDialog::scriptBox(int control) {
  for (const auto& [id, box] : scriptBoxOf_)
    if (id == control) return box;
  return nullptr;
}

void QtDialog::end(intptr_t result) {
  OnGui(life_, [&] {
    if (ended_) return;
    // Set before the window closes: a second end() then returns at once and the first result
    // stands, and send() passes nothing more to the procedure. The result is stored even if the
    // widget is already gone.
    ended_ = true;
    result_ = result;
    life_->abandon();
    if (!dialog_) return;
    if (modal_) {
      // Makes exec() in start() return, and start() then gives the focus back. Qt's code is cut to
      // int, while result_ keeps the full width.
      dialog_->done(static_cast<int>(result));
    } else {
      // hide() raises no close event, so no IDCANCEL command results.
      dialog_->hide();
      GiveFocusBack(ownerWidget_);
      // Kept last: no member is used here once the adapter has been told.
      adapter_.dialogEnded(this);
    }
  });
}

void QtDialog::start() {
  // A dialog ended before it was started is not shown at all.
  if (ended_ || !dialog_) return;
  if (modal_) {
    // Runs its own event loop and returns only when the dialog is finished; the modeless branch
    // returns as soon as the window is shown.
    dialog_->exec();
    GiveFocusBack(ownerWidget_);
  } else {
    dialog_->show();
    setControlFocus(0);
  }
}

}  // namespace lyr::qt
