// The controls of the Qt adapter.
#include "platform/qt/qt_controls.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <array>
#include <functional>

#include "platform/item_order.h"
#include "platform/qt/palette.h"

namespace lyr::qt {

namespace {

// Puts the program's controls on Qt widgets: static text, progress bar, list box, tree, rich text,
// push button and status bar. Getters and setters wrap their work in OnGui or OnGuiResult and test
// for a widget that is already gone. User actions go the other way: a widget subclass or a signal
// calls its port object, which sends a message to window_. Text is kept as the program's bytes
// beside the decoded form Qt shows, so byte offsets are converted before painting. The tree keeps
// children of collapsed items as bare texts whose handles are already given out, and makes items
// of them on demand.
constexpr int kBytesRole = Qt::UserRole + 1;  // an item's text as the program's bytes
constexpr int kIdRole = Qt::UserRole + 2;     // an item's handle

// Copies the bytes, so the view need not outlive the call; the length is passed on, so zero bytes
// inside the text survive.
QByteArray Bytes(std::string_view s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}
std::string FromBytes(const QByteArray& b) {
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// The character index at which byte `at` of `bytes` stands once they are decoded as `encoding`.
int CharIndexOf(std::string_view bytes, size_t at, TextEncoding encoding) {
  // An offset past the end counts as the end, so a span that reaches too far stops with the text.
  at = std::min(at, bytes.size());
  // CP1252 has one byte per character, so byte and character offsets are the same number.
  if (encoding == TextEncoding::kCp1252) return static_cast<int>(at);
  // Decodes the part before `at` and counts its UTF-16 units, the unit of Qt's positions. With the
  // UTF-8 bytes C3 A9 3D 31, byte 3 follows a two-byte letter and '=', so the result is 2.
  return static_cast<int>(DecodeAs(bytes.substr(0, at), TextEncoding::kUtf8).size());
}

// Paints a child item whose text has spans to mark (the port's marker) with those spans in the
// found colours; every other item as the style paints it.
class MarkDelegate : public QStyledItemDelegate {
 public:
  MarkDelegate(QObject* parent, const QtTree* port) : QStyledItemDelegate(parent), port_(port) {}

  // Draws a marked item in two steps: the style paints the row with its text taken out, then a
  // QTextLayout paints the text with a format for each span. The finder runs at every paint of a
  // child item, so it should be quick.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // With no finder set, or for a top-level item, the ordinary painting is enough; headings are
    // not searched.
    const ui::SpanFinder& finder = port_->marker();
    if (!finder || !index.parent().isValid())
      return QStyledItemDelegate::paint(painter, option, index);
    // The finder gets the program's bytes, not the decoded text, so its spans are byte offsets.
    const std::string bytes = FromBytes(index.data(kBytesRole).toByteArray());
    const std::vector<ui::TextSpan> spans = finder(bytes);
    if (spans.empty()) return QStyledItemDelegate::paint(painter, option, index);

    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Taken before the option's text is cleared, as the layout below still has to draw it.
    const QString text = opt.text;
    opt.text.clear();  // the style paints the background, the selection and the focus
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The style's focus margin plus one pixel is where Qt's common style starts an item's text, so
    // marked and unmarked rows line up.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const FoundTextColors colors = FoundColors(opt.palette);
    // Judged from the whole item: a prefix alone may look like another encoding, and both ends of
    // a span must be counted in the same one.
    const TextEncoding encoding = DecodeBytes(bytes).encoding;
    QList<QTextLayout::FormatRange> formats;
    for (const ui::TextSpan& span : spans) {
      QTextLayout::FormatRange range;
      range.start = CharIndexOf(bytes, span.begin, encoding);
      // The length is the difference of two converted ends, because a byte length is not a
      // character count. For the bytes C3 A9 3D 31 and a span at byte 3 of length 1, the ends are
      // 2 and 3, so the range starts at 2 and is 1 long.
      range.length = CharIndexOf(bytes, span.begin + span.length, encoding) - range.start;
      if (selected) {
        range.format.setFontUnderline(true);  // the selection's colours stay readable
      } else {
        range.format.setForeground(colors.text);
        range.format.setBackground(colors.background);
      }
      formats.append(range);
    }
    QTextLayout layout(text, opt.font, painter->device());
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(textOption);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the line is neither wrapped nor cut by the layout; the clip rectangle below
    // cuts what does not fit the cell.
    if (line.isValid()) line.setLineWidth(1e6);
    layout.endLayout();
    // Returns before painter->save(), so that saves and restores stay paired.
    if (!line.isValid()) return;
    // The painter is shared with the items painted after this one; the clip and the pen set here
    // must not reach them.
    painter->save();
    painter->setClipRect(rect);
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Centres the line in the cell: a 16-pixel line in a 20-pixel cell starts 2 pixels down.
    layout.draw(painter,
                QPointF(rect.left() + margin, rect.top() + (rect.height() - line.height()) / 2));
    painter->restore();
  }

 private:
  const QtTree* port_;
};

}  // namespace

// A tree that reports Delete, Enter and double clicks to its port object.
class TreeWidget : public QTreeWidget {
 public:
  TreeWidget(QWidget* parent, QtTree* port) : QTreeWidget(parent), port_(port) {}

  // The column is as wide as the widest item shown, as the header's fitting to contents would
  // make it, but a new item is measured once, not every item at every layout: a results tree
  // grows by thousands of items a second. Laying a text out is dear, so an item whose width,
  // estimated from its characters' advances, stays well inside the column is not laid out.
  void fit(const QList<QTreeWidgetItem*>& items) {
    // Starts from the present width, so fit() can widen the column but not narrow it; refit() does
    // the narrowing.
    int width = header()->sectionSize(0);
    const int before = width;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int layouts = 0;
    for (QTreeWidgetItem* item : items) {
      int level = rootIsDecorated() ? 1 : 0;
      bool shown = true;
      // Walks to the top both to count the indent and to learn whether an ancestor is collapsed.
      // An item in a closed branch does not count towards the width.
      for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) {
        shown = shown && p->isExpanded();
        ++level;
      }
      if (!shown) continue;
      const int indent = level * indentation();
      // Items with a font of their own (bold) are always laid out.
      bool tabs = false;
      const int estimate =
          item->data(0, Qt::FontRole).isValid() ? -1 : estimateWidth(item->text(0), tabs);
      // The cheap way out. With an estimate of 200, a learnt padding_ of 6, kSlack 4 and an indent
      // of 20 the item needs at most 230, so a column of 240 stays as it is. While padding_ is -1
      // nothing is known of the margins and the item is laid out.
      if (estimate >= 0 && padding_ >= 0 && estimate + padding_ + kSlack + indent <= width)
        continue;
      // Past a thousand layouts in one call (a file of many lines expanded), as Qt's own fitting
      // does, the rest are not laid out: an estimate widens the column on its own.
      if (++layouts > kMaxLayouts) {
        if (estimate >= 0)
          width = std::max(width, estimate + std::max(padding_, 0) + kSlack + indent);
        continue;
      }
      const int exact = itemDelegate()->sizeHint(option, indexFromItem(item)).width();
      // Margins and kerning are learnt from texts whose estimate is not a bound.
      if (estimate >= 0 && !tabs) padding_ = std::max(padding_, exact - estimate);
      width = std::max(width, exact + indent);
    }
    // The section is resized once after the loop and only on a change, as a resize makes the view
    // lay itself out again.
    if (width != before) header()->resizeSection(0, width);
  }
  void fit(QTreeWidgetItem* item) { fit(QList<QTreeWidgetItem*>{item}); }
  // Measures every item shown again (after items went away or the font changed).
  void refit() { resizeColumnToContents(0); }

 protected:
  void changeEvent(QEvent* e) override {
    QTreeWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
      // The cached advances, padding and tab distance belong to the old font. They go before
      // refit(), so that later estimates are made from the new one.
      advances_.fill(-1);
      padding_ = -1;
      tabStop_ = -1;
      refit();
    }
  }
  // Enter, Delete and Copy end here and do not reach QTreeWidget. Each branch returns straight
  // after telling the port, since the window's logic may have deleted items by then.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      port_->onReturn();
      return;
    }
    if (e->key() == Qt::Key_Delete) {
      port_->onKey(ui::VK_DELETE);
      return;
    }
    if (e->matches(QKeySequence::Copy)) {
      port_->onCopy();
      return;
    }
    QTreeWidget::keyPressEvent(e);
  }
  // The item under the point joins the selection unless it is already in it, as in a file
  // manager; then the window's logic shows its menu.
  void contextMenuEvent(QContextMenuEvent* e) override {
    const QPoint inViewport = viewport()->mapFrom(this, e->pos());
    QTreeWidgetItem* item = itemAt(inViewport);
    // The menu key means the current item, wherever the mouse pointer happens to be.
    if (e->reason() == QContextMenuEvent::Keyboard) item = currentItem();
    // If this changes the current item, the window gets TVN_SELCHANGED before the NM_RCLICK sent
    // below, so the menu is built for the new selection.
    if (item && !item->isSelected()) setCurrentItem(item);
    QPoint at = e->pos();
    // A menu asked for by key opens at the lower left corner of its item.
    if (e->reason() == QContextMenuEvent::Keyboard && item)
      at = viewport()->mapTo(this, visualItemRect(item).bottomLeft());
    port_->onContextMenu(at.x(), at.y());
    e->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidget::mouseDoubleClickEvent(e);  // the tree's own reaction first
    port_->onDoubleClick();
  }

 private:
  // The sum of the characters' advances in the tree's font, a tab taking the text on to the
  // next tab stop (or to the one after, when kerning might already have carried it past; `tabs`
  // says there was one); -1 for a text with another control character or one outside Latin-1.
  int estimateWidth(const QString& text, bool& tabs) {
    // Measured on first use and again after a font change resets it. The difference between two
    // tabs and one is used, and at least 1, because it is a divisor below.
    if (tabStop_ < 0) {  // the distance between two tab stops, as the font lays tabs out
      const QFontMetrics metrics(font());
      tabStop_ = std::max(1, metrics.horizontalAdvance(QStringLiteral("\t\t")) -
                                 metrics.horizontalAdvance(QStringLiteral("\t")));
    }
    int width = 0;
    tabs = false;
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u == '\t') {
        tabs = true;
        // Moves on to the next stop, counting kSlack as already used. With stops 80 apart, a width
        // of 30 goes to 80, but 78 goes to 160, because 78 + 4 is past the stop at 80. The
        // estimate may be too wide but not a stop short.
        width = ((width + kSlack) / tabStop_ + 1) * tabStop_;
        continue;
      }
      // Also keeps the index below within the 256 entries of advances_. A result of -1 makes fit()
      // measure the item exactly, up to its limit of layouts.
      if (u < 0x20 || u > 0xff) return -1;
      int16_t& a = advances_[u];
      // Filled in as characters turn up: a letter is measured once per font and read from the
      // table after that.
      if (a < 0) a = static_cast<int16_t>(QFontMetrics(font()).horizontalAdvance(c));
      width += a;
    }
    return width;
  }
  static constexpr int kSlack = 4;  // pixels of kerning an estimate may miss
  static constexpr int kMaxLayouts = 1000;
  QtTree* port_;
  // Indexed by Latin-1 code; -1 means not measured yet, since an advance of 0 is a valid value.
  std::array<int16_t, 256> advances_ = MakeUnknownAdvances();
  // The most by which a laid-out width exceeded its estimate (margins, kerning); -1: none yet.
  int padding_ = -1;
  int tabStop_ = -1;  // unknown yet
  static std::array<int16_t, 256> MakeUnknownAdvances() {
    std::array<int16_t, 256> a;
    a.fill(-1);
    return a;
  }
};

namespace {

// Tells the port of a released right button after QTextEdit has done its own work with the event.
class RichEdit : public QTextEdit {
 public:
  RichEdit(QWidget* parent, QtRichText* port) : QTextEdit(parent), port_(port) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton) {
      const QPoint p = e->position().toPoint();
      port_->onRightButtonUp(p.x(), p.y());
    }
  }

 private:
  QtRichText* port_;
};

// A bar that lays its parts out again when it is resized.
class BarWidget : public QFrame {
 public:
  using QFrame::QFrame;
  // May be empty. It runs after the frame has taken its new size, so the callback can read width()
  // and height().
  std::function<void()> onResize;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QFrame::resizeEvent(e);
    if (onResize) onResize();
  }
};

}  // namespace

// Builds the Qt font for a description. No description or no face gives the default font; no face
// but fixed pitch gives the system's fixed font, and weight and height are not applied in either
// case.
QFont ToQFont(const ui::FontDescription* font) {
  if (font && font->face.empty() && font->fixedPitch)
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (!font || font->face.empty()) return QFont();
  QFont f(ToQString(font->face));
  // QFont takes weights from 1 to 1000, hence the clamp; 0 or less leaves the font's normal
  // weight.
  if (font->weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(font->weight, 1, 1000)));
  // The sign of the height is dropped: -13 and 13 both give 13 pixels, and 0 keeps the default
  // size.
  if (font->height < 0)
    f.setPixelSize(-font->height);
  else if (font->height > 0)
    f.setPixelSize(font->height);
  if (font->fixedPitch) f.setStyleHint(QFont::Monospace);
  return f;
}

// Packs an event of this control into a Notification and sends it to the window as WM_NOTIFY. The
// record lives on this stack frame, so a receiver must copy what it wants to keep after send()
// returns.
template <class Base>
void QtControl<Base>::notify(int32_t code, int32_t key, int x, int y, bool control) {
  ui::Notification n;
  n.from = this;
  n.code = code;
  n.key = key;
  n.control = control;
  n.x = x;
  n.y = y;
  window_->send(ui::WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&n));
}

// ---- Static text ------------------------------------------------------------------------------

QtStaticText::QtStaticText(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent)
    : QtControl(std::move(life), window, new QLabel(parent)) {
  auto* label = static_cast<QLabel*>(widget());
  label->setFrameStyle(QFrame::Box | QFrame::Plain);
  // Plain text, so that markup characters in the program's text are shown and not interpreted.
  label->setTextFormat(Qt::PlainText);
  label->setContentsMargins(2, 0, 2, 0);
  label->show();
}

void QtStaticText::move(const ui::Rect& r) {
  OnGui(life_, [&] {
    if (!widget_) return;
    // A negative width or height, as a window shrunk very small can give, becomes 0.
    widget_->setFixedSize(std::max(r.width, 0), std::max(r.height, 0));
    widget_->move(r.x, r.y);
  });
}

void QtStaticText::setText(std::string_view text) {
  OnGui(life_, [&] {
    // The bytes are kept even when the label is gone, and text() returns them, not the label's
    // decoded text.
    text_ = text;
    if (widget_) static_cast<QLabel*>(widget_.data())->setText(ToQString(text_));
  });
}

std::string QtStaticText::text() const {
  return OnGuiResult(life_, std::string(), [&] { return text_; });
}

// ---- Progress bar -----------------------------------------------------------------------------

QtProgressBar::QtProgressBar(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent)
    : QtControl(std::move(life), window, new QProgressBar(parent)) {
  // The queued update in showLater() later replaces this first range with the one held in state_.
  bar()->setTextVisible(false);
  bar()->setRange(0, 100);
  bar()->setValue(0);
  bar()->show();
}
QProgressBar* QtProgressBar::bar() const { return static_cast<QProgressBar*>(widget_.data()); }
// Accepts the ends in either order and pulls the position into the new range: setRange(50, 0) with
// the position at 80 gives 0 to 50 and a position of 50.
void QtProgressBar::setRange(int low, int high) {
  OnGui(life_, [&] {
    State& s = *state_;
    s.low = std::min(low, high);
    s.high = std::max(low, high);
    s.position = std::clamp(s.position, s.low, s.high);
    showLater();
  });
}
void QtProgressBar::setPosition(int position) {
  OnGui(life_, [&] {
    state_->position = std::clamp(position, state_->low, state_->high);
    showLater();
  });
}
// Joins many changes into one update of the widget. While one is posted, further calls just change
// state_, and the queued function reads the newest values when it runs. It holds state_ and not
// the port, and the bar is its context object, so it is dropped if the bar is destroyed first.
void QtProgressBar::showLater() {
  if (state_->posted || !bar()) return;
  state_->posted = true;
  QMetaObject::invokeMethod(
      bar(),
      [state = state_, bar = bar()] {
        // Cleared before the values are read, so a change made after this update posts a new one.
        state->posted = false;
        // Its own calls would repaint it at once: it is painted with the window's next paint.
        const bool updates = bar->updatesEnabled();
        if (updates) bar->setUpdatesEnabled(false);
        // An empty range shows an empty bar: Qt would animate a "busy" bar for ever.
        bar->setRange(state->low, std::max(state->high, state->low + 1));
        // Set after the range, because QProgressBar ignores a value outside the range it has at
        // that moment.
        bar->setValue(state->position);
        if (updates) bar->setUpdatesEnabled(true);  // and so marked to be painted
      },
      Qt::QueuedConnection);
}
// Answers from state_, since the bar itself may still show an older value until the queued update
// runs.
int QtProgressBar::position() const {
  return OnGuiResult(life_, 0, [&] { return state_->position; });
}
int QtProgressBar::rangeLow() const {
  return OnGuiResult(life_, 0, [&] { return state_->low; });
}
int QtProgressBar::rangeHigh() const {
  return OnGuiResult(life_, 0, [&] { return state_->high; });
}

// ---- List box ---------------------------------------------------------------------------------

QtListBox::QtListBox(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent)
    : QtControl(std::move(life), window, new QListWidget(parent)) {
  list()->setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets the view measure one row and use its height for the others, which keeps long lists quick.
  list()->setUniformItemSizes(true);
  list()->show();
}
QListWidget* QtListBox::list() const { return static_cast<QListWidget*>(widget_.data()); }
// lines_ and the rows of the widget are added to and cleared together, so one index serves both;
// lines_ holds the bytes that itemText() returns.
void QtListBox::addString(std::string_view text) {
  OnGui(life_, [&] {
    lines_.emplace_back(text);
    if (list()) list()->addItem(ToQString(text));
  });
}
void QtListBox::addStrings(const std::vector<std::string>& lines) {
  OnGui(life_, [&] {
    for (const auto& l : lines) {
      lines_.push_back(l);
      if (list()) list()->addItem(ToQString(l));
    }
  });
}
void QtListBox::clear() {
  OnGui(life_, [&] {
    lines_.clear();
    if (list()) list()->clear();
  });
}
int QtListBox::count() const {
  return OnGuiResult(life_, 0, [&] { return static_cast<int>(lines_.size()); });
}
// An index outside the list gives an empty string, the same answer as for an empty line.
std::string QtListBox::itemText(int index) const {
  return OnGuiResult(life_, std::string(), [&] {
    return (index >= 0 && index < static_cast<int>(lines_.size()))
               ? lines_[static_cast<size_t>(index)]
               : std::string();
  });
}

// ---- Tree -------------------------------------------------------------------------------------

QtTree::QtTree(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent)
    : QtControl(std::move(life), window, nullptr) {
  // The widget needs the port's pointer, so the base gets null and widget_ is filled here, before
  // the code below can call back.
  auto* t = new TreeWidget(parent, this);
  widget_ = t;
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  t->setRootIsDecorated(true);
  t->setUniformRowHeights(true);
  t->setExpandsOnDoubleClick(true);
  t->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The width of the column is governed by fit() and refit(); a stretched last section would
  // follow the view's width instead.
  t->header()->setStretchLastSection(false);
  t->header()->resizeSection(0, 0);
  t->setItemDelegate(new MarkDelegate(t, this));
  // Direct: the children that wait must be items before the view lays out the expanded branch;
  // the signal comes on the GUI thread while the item expands.
  QObject::connect(
      t, &QTreeWidget::itemExpanded, t,
      [this, t](QTreeWidgetItem* item) {
        materialize(item);
        QList<QTreeWidgetItem*> children;
        for (int k = 0; k < item->childCount(); ++k) children.append(item->child(k));
        t->fit(children);
      },
      Qt::DirectConnection);
  // Closing a branch may hide the widest item, and refit() can make the column narrower again.
  QObject::connect(t, &QTreeWidget::itemCollapsed, t, [t] { t->refit(); });
  // Direct: the window hears a new selection at once, on the GUI thread; not once the window
  // is going (the port may be gone before the widget).
  QObject::connect(
      t, &QTreeWidget::currentItemChanged, t,
      [this, life = life_] {
        if (!life->destroyed) notify(ui::TVN_SELCHANGED);
      },
      Qt::DirectConnection);
  t->show();
}

TreeWidget* QtTree::tree() const { return static_cast<TreeWidget*>(widget_.data()); }

// Turns a handle into its item, or null. A handle that still waits has its parent's waiting
// children made first, so this const method can change the tree. pendingRanges_ is keyed by a
// run's first handle and holds its last: for 12 in a run 10 to 14, upper_bound(12) lands past key
// 10, one step back finds it, and 12 <= 14 accepts it.
QTreeWidgetItem* QtTree::find(ui::TreeItem item) const {
  auto it = items_.find(item);
  if (it != items_.end()) return it->second;
  auto range = pendingRanges_.upper_bound(item);
  if (range == pendingRanges_.begin()) return nullptr;
  --range;
  if (item > range->second.second) return nullptr;
  materialize(range->second.first);
  it = items_.find(item);
  return it == items_.end() ? nullptr : it->second;
}

// Makes items of the children waiting under `parent`, with the handles promised for them, and
// hands them over in one insertion. Runs are taken in the order they were appended, so the display
// order is that of the calls. Does nothing when none wait.
void QtTree::materialize(QTreeWidgetItem* parent) const {
  auto it = pending_.find(parent);
  if (it == pending_.end()) return;
  // Taken out of pending_ before items are made, so a call that comes back for the same parent
  // finds nothing left to do.
  std::vector<PendingRun> runs = std::move(it->second);
  pending_.erase(it);
  size_t total = 0;
  for (const PendingRun& run : runs) total += run.children.size();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(total));
  for (const PendingRun& run : runs) {
    pendingRanges_.erase(run.first);
    pendingCount_ -= run.children.size();
    for (size_t k = 0; k < run.children.size(); ++k) {
      const ui::TreeItem id = run.first + k;
      items.append(makeWithId(run.children.at(k), id));
      items_[id] = items.back();
      // Zero is not stored, as itemData() answers 0 for a missing entry; this keeps data_ small.
      if (run.children.data[k] != 0) storeData(id, run.children.data[k]);
    }
  }
  parent->addChildren(items);
  // Takes back the forced indicator that append() set while there were no child items to show for
  // it.
  parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Finds where a waiting child keeps its data without making an item of it; null when the handle
// does not wait. The pointer goes into the run's own array, so use it at once: making or dropping
// the run invalidates it.
int64_t* QtTree::pendingData(ui::TreeItem item) const {
  auto range = pendingRanges_.upper_bound(item);
  if (range == pendingRanges_.begin()) return nullptr;
  --range;
  if (item > range->second.second) return nullptr;
  auto it = pending_.find(range->second.first);
  if (it == pending_.end()) return nullptr;
  std::vector<PendingRun>& runs = it->second;
  // The runs of one parent are sorted by first handle, because append() adds at the end and
  // nextId_ only grows; that makes the binary search valid.
  auto run =
      std::lower_bound(runs.begin(), runs.end(), range->first,
                       [](const PendingRun& r, ui::TreeItem first) { return r.first < first; });
  if (run == runs.end() || run->first != range->first) return nullptr;
  // The place in the run is the distance from its first handle: 12 in a run starting at 10 is
  // entry 2.
  return &run->children.data[item - run->first];
}

void QtTree::storeData(ui::TreeItem item, int64_t data) const { data_[item] = data; }

ui::TreeItem QtTree::idOf(QTreeWidgetItem* item) const {
  return item ? item->data(0, kIdRole).toULongLong() : ui::kNoItem;
}

// nextId_ only goes up, even over deleteAll(), so the handle of a deleted item is not given to
// another one and an old handle simply finds nothing.
QTreeWidgetItem* QtTree::make(std::string_view text, ui::TreeItem& id) {
  id = nextId_++;
  return makeWithId(text, id);
}

// The new item belongs to no tree yet; the caller must insert it and enter it in items_, or find()
// will not know it.
QTreeWidgetItem* QtTree::makeWithId(std::string_view text, ui::TreeItem id) const {
  auto* item = new QTreeWidgetItem;
  item->setText(0, ToQString(text));
  item->setData(0, kBytesRole, Bytes(text));
  item->setData(0, kIdRole, QVariant::fromValue<qulonglong>(id));
  return item;
}

// Inserts one item, at the top level when `parent` is null. Waiting children are not looked at
// here, so a caller that wants the item after them must call materialize() first, as insertLast()
// does.
ui::TreeItem QtTree::add(QTreeWidgetItem* parent, int index, std::string_view text) {
  if (!tree()) return ui::kNoItem;
  ui::TreeItem id = ui::kNoItem;
  QTreeWidgetItem* item = make(text, id);
  if (parent)
    parent->insertChild(index, item);
  else
    tree()->insertTopLevelItem(index, item);
  items_[id] = item;
  // After the insertion, since fit() needs the item's ancestors and its index in the view.
  tree()->fit(item);
  return id;
}

// Places a top-level item by comparing stored bytes, not the decoded text. The search relies on
// the top level being in order already.
ui::TreeItem QtTree::addSorted(std::string_view text) {
  if (!tree()) return ui::kNoItem;
  QTreeWidget* t = tree();
  const size_t index = platform::SortedInsertIndex(
      static_cast<size_t>(t->topLevelItemCount()),
      [&](size_t i) {
        return FromBytes(t->topLevelItem(static_cast<int>(i))->data(0, kBytesRole).toByteArray());
      },
      text);
  return add(nullptr, static_cast<int>(index), text);
}

ui::TreeItem QtTree::insertSorted(std::string_view text) {
  return OnGuiResult(life_, ui::kNoItem, [&] { return addSorted(text); });
}

ui::TreeItem QtTree::insertLast(ui::TreeItem parent, std::string_view text) {
  return OnGuiResult(life_, ui::kNoItem, [&] {
    if (!tree()) return ui::kNoItem;
    if (parent == ui::kNoItem) return add(nullptr, tree()->topLevelItemCount(), text);
    QTreeWidgetItem* p = find(parent);
    if (p) materialize(p);  // after the children that wait
    return p ? add(p, p->childCount(), text) : ui::kNoItem;
  });
}

// The children become items at once, even though the new parent is collapsed; use appendChildren()
// for large numbers.
ui::TreeItem QtTree::insertSortedWithChildren(std::string_view text,
                                              const std::vector<std::string>& children) {
  return OnGuiResult(life_, ui::kNoItem, [&] {
    const ui::TreeItem id = addSorted(text);
    QTreeWidgetItem* p = find(id);
    if (p)
      for (const auto& c : children) add(p, p->childCount(), c);
    return id;
  });
}

// Adds children under `p` and hands out their handles as one unbroken block. With nextId_ at 10,
// three texts get 10, 11 and 12 and nextId_ becomes 13. Under a collapsed parent the texts just
// wait; under an expanded one items are made now. `ids`, when given, receives the handles in both
// cases.
size_t QtTree::append(QTreeWidgetItem* p, ui::ChildTexts&& children,
                      std::vector<ui::TreeItem>* ids) {
  const size_t n = children.size();
  if (n == 0) return 0;
  const ui::TreeItem first = nextId_;
  nextId_ += n;
  if (ids)
    for (size_t k = 0; k < n; ++k) ids->push_back(first + k);
  if (!p->isExpanded()) {
    // The three records of a waiting run (its range, its size in the count, its texts) change
    // together here, in materialize() and in dropPending(); find(), count() and pendingData()
    // depend on their agreement.
    pendingRanges_[first] = {p, first + n - 1};
    pendingCount_ += n;
    pending_[p].push_back({first, std::move(children)});
    // With no child items Qt would draw no expander, and the user could not open the branch to
    // have them made.
    p->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return n;
  }
  // Children that still wait came earlier and must stand before the new ones.
  materialize(p);
  // Made outside the tree and handed over together: the view hears of one insertion.
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(n));
  for (size_t k = 0; k < n; ++k) {
    items.append(makeWithId(children.at(k), first + k));
    items_[first + k] = items.back();
    if (children.data[k] != 0) storeData(first + k, children.data[k]);
  }
  // Frees the texts before the view takes in the items, so both copies are not held longer than
  // needed.
  children = ui::ChildTexts();
  p->addChildren(items);
  tree()->fit(items);
  return n;
}

// Returns one handle per text in order, or an empty list when the parent is not found; the texts
// are copied, so the views need not outlive the call.
std::vector<ui::TreeItem> QtTree::insertChildren(ui::TreeItem parent,
                                                 const std::vector<std::string_view>& texts) {
  std::vector<ui::TreeItem> ids;
  OnGui(life_, [&] {
    QTreeWidgetItem* p = tree() ? find(parent) : nullptr;
    if (!p) return;
    ui::ChildTexts children;
    for (const std::string_view t : texts) children.add(t, 0);
    ids.reserve(texts.size());
    append(p, std::move(children), &ids);
  });
  return ids;
}

size_t QtTree::appendChildren(ui::TreeItem parent, ui::ChildTexts&& children) {
  size_t n = 0;
  OnGui(life_, [&] {
    if (QTreeWidgetItem* p = tree() ? find(parent) : nullptr)
      n = append(p, std::move(children), nullptr);
  });
  // The caller's texts are emptied even when the parent was not found; a result of 0 then means
  // they are gone and not inserted.
  children = ui::ChildTexts();
  return n;
}

std::string QtTree::itemText(ui::TreeItem item) const {
  return OnGuiResult(life_, std::string(), [&] {
    QTreeWidgetItem* i = find(item);
    return i ? FromBytes(i->data(0, kBytesRole).toByteArray()) : std::string();
  });
}
void QtTree::setItemText(ui::TreeItem item, std::string_view text) {
  OnGui(life_, [&] {
    if (QTreeWidgetItem* i = find(item)) {
      i->setText(0, ToQString(text));
      i->setData(0, kBytesRole, Bytes(text));
      // The new text may be wider; a narrower one leaves the column as it is.
      tree()->fit(i);
    }
  });
}
bool QtTree::isBold(ui::TreeItem item) const {
  return OnGuiResult(life_, false, [&] {
    QTreeWidgetItem* i = find(item);
    return i && i->font(0).bold();
  });
}
void QtTree::setBold(ui::TreeItem item, bool bold) {
  OnGui(life_, [&] {
    if (QTreeWidgetItem* i = find(item)) {
      QFont f = i->font(0);
      f.setBold(bold);
      i->setFont(0, f);
      // Bold letters are wider, and an item with its own font is not estimated in fit() but laid
      // out.
      tree()->fit(i);
    }
  });
}
void QtTree::setItemData(ui::TreeItem item, int64_t data) {
  // The call holds one pointer, so that it needs no allocation of its own.
  struct Args {
    QtTree* tree;
    ui::TreeItem item;
    int64_t data;
  } args{this, item, data};
  // Asks items_ directly and not find(), which would make items of the whole waiting branch just
  // to store a number.
  OnGui(life_, [a = &args] {
    // A child still waiting to be made keeps its data where it waits.
    if (a->tree->items_.count(a->item))
      a->tree->storeData(a->item, a->data);
    else if (int64_t* waiting = a->tree->pendingData(a->item))
      *waiting = a->data;
  });
}
// Gives 0 both for an unknown handle and for an item without data, and leaves waiting children
// waiting.
int64_t QtTree::itemData(ui::TreeItem item) const {
  return OnGuiResult(life_, int64_t{0}, [&] {
    if (items_.count(item)) {
      const auto it = data_.find(item);
      return it == data_.end() ? int64_t{0} : it->second;
    }
    const int64_t* waiting = pendingData(item);
    return waiting ? *waiting : int64_t{0};
  });
}
// Tells whether a handle still stands for a child, made or waiting, without making items. It reads
// the maps directly, with no OnGui around it, so the caller must already be on the thread that
// changes them.
bool QtTree::live(ui::TreeItem item) const {
  if (items_.count(item)) return true;
  auto range = pendingRanges_.upper_bound(item);
  if (range == pendingRanges_.begin()) return false;
  --range;
  return item <= range->second.second;
}
ui::TreeItem QtTree::root() const {
  return OnGuiResult(life_, ui::kNoItem, [&] {
    return tree() && tree()->topLevelItemCount() ? idOf(tree()->topLevelItem(0)) : ui::kNoItem;
  });
}
ui::TreeItem QtTree::parent(ui::TreeItem item) const {
  return OnGuiResult(life_, ui::kNoItem, [&] {
    QTreeWidgetItem* i = find(item);
    return i ? idOf(i->parent()) : ui::kNoItem;
  });
}
// Makes the waiting children of `item` first, so walking a tree through this method turns the
// visited branches into items.
ui::TreeItem QtTree::firstChild(ui::TreeItem item) const {
  return OnGuiResult(life_, ui::kNoItem, [&] {
    QTreeWidgetItem* i = find(item);
    if (i) materialize(i);
    return i && i->childCount() ? idOf(i->child(0)) : ui::kNoItem;
  });
}
// Siblings are looked for under the parent, or at the top level when there is none; the last one
// gives kNoItem.
ui::TreeItem QtTree::nextSibling(ui::TreeItem item) const {
  return OnGuiResult(life_, ui::kNoItem, [&] {
    QTreeWidgetItem* i = find(item);
    if (!i || !tree()) return ui::kNoItem;
    if (QTreeWidgetItem* p = i->parent()) {
      const int k = p->indexOfChild(i);
      return k + 1 < p->childCount() ? idOf(p->child(k + 1)) : ui::kNoItem;
    }
    const int k = tree()->indexOfTopLevelItem(i);
    return k + 1 < tree()->topLevelItemCount() ? idOf(tree()->topLevelItem(k + 1)) : ui::kNoItem;
  });
}
// The next row in display order, whether or not it is scrolled into view. An expanded item leads
// to its first child; otherwise the walk climbs until an ancestor has a next sibling. With A open
// over a1 and a2, and B after it, a2 has no sibling, so A is tried and gives B. Children of a
// collapsed item are passed over.
ui::TreeItem QtTree::nextVisible(ui::TreeItem item) const {
  return OnGuiResult(life_, ui::kNoItem, [&] {
    QTreeWidgetItem* i = find(item);
    if (!i) return ui::kNoItem;
    if (i->isExpanded() && i->childCount()) return idOf(i->child(0));
    for (ui::TreeItem at = item; at != ui::kNoItem; at = idOf(find(at)->parent())) {
      const ui::TreeItem next = nextSibling(at);
      if (next != ui::kNoItem) return next;
    }
    return ui::kNoItem;
  });
}
bool QtTree::isExpanded(ui::TreeItem item) const {
  return OnGuiResult(life_, false, [&] {
    QTreeWidgetItem* i = find(item);
    return i && i->isExpanded();
  });
}
void QtTree::setExpanded(ui::TreeItem item, bool expanded) {
  OnGui(life_, [&] {
    if (QTreeWidgetItem* i = find(item)) {
      // The children exist before the branch opens, so the itemExpanded handler finds them made
      // and just measures them.
      if (expanded) materialize(i);
      i->setExpanded(expanded);
    }
  });
}
ui::TreeItem QtTree::selection() const {
  return OnGuiResult(life_, ui::kNoItem,
                     [&] { return tree() ? idOf(tree()->currentItem()) : ui::kNoItem; });
}
// kNoItem removes both the current item and the selection; an unknown handle changes nothing.
void QtTree::select(ui::TreeItem item) {
  OnGui(life_, [&] {
    if (!tree()) return;
    if (item == ui::kNoItem) {
      tree()->setCurrentItem(nullptr);
      tree()->clearSelection();
    } else if (QTreeWidgetItem* i = find(item))
      tree()->setCurrentItem(i);
  });
}
void QtTree::dropPending(QTreeWidgetItem* parent) const {
  auto it = pending_.find(parent);
  if (it == pending_.end()) return;
  for (const PendingRun& run : it->second) {
    pendingRanges_.erase(run.first);
    pendingCount_ -= run.children.size();
  }
  pending_.erase(it);
}

// Strikes a branch from the maps, children before parent, while its items can still be read.
// pending_ is keyed by the item's address, so an entry left behind could later be taken for that
// of a new item at the same address.
void QtTree::forget(QTreeWidgetItem* item) {
  for (int k = 0; k < item->childCount(); ++k) forget(item->child(k));
  dropPending(item);
  data_.erase(idOf(item));
  items_.erase(idOf(item));
}
void QtTree::deleteItem(ui::TreeItem item) {
  OnGui(life_, [&] {
    QTreeWidgetItem* i = find(item);
    if (!i) return;
    // Before the delete, which can move the current item and so notify the window: by then the
    // handles of this branch are already unknown.
    forget(i);
    delete i;  // the tree moves its current item as it removes the branch
    tree()->refit();
  });
}
void QtTree::deleteAll() {
  OnGui(life_, [&] {
    // The maps are emptied before the widget, so a notification sent while it clears cannot reach
    // an item that is going away.
    items_.clear();
    data_.clear();
    pending_.clear();
    pendingRanges_.clear();
    pendingCount_ = 0;
    if (tree()) {
      tree()->clear();
      tree()->refit();
    }
  });
}
// Counts items of every level and the children that wait, so the number does not change when a
// branch is opened.
int QtTree::count() const {
  return OnGuiResult(life_, 0, [&] { return static_cast<int>(items_.size() + pendingCount_); });
}
void QtTree::onKey(int virtualKey) { notify(ui::TVN_KEYDOWN, virtualKey); }
void QtTree::onDoubleClick() { notify(ui::NM_DBLCLK); }
void QtTree::onReturn() { notify(ui::NM_RETURN); }
// Sent as a press of 'C' with the control flag set, so the window handles the copy shortcut with
// its other keys.
void QtTree::onCopy() { notify(ui::TVN_KEYDOWN, 'C', 0, 0, true); }
void QtTree::onContextMenu(int x, int y) { notify(ui::NM_RCLICK, 0, x, y); }
std::vector<ui::TreeItem> QtTree::selectedItems() const {
  return OnGuiResult(life_, std::vector<ui::TreeItem>{}, [&] {
    std::vector<ui::TreeItem> items;
    // Without a widget there is no selection, and the iterator needs a tree to walk.
    if (!tree()) return items;
    // Every item in display order (children that still wait as texts cannot be selected).
    for (QTreeWidgetItemIterator it(tree(), QTreeWidgetItemIterator::Selected); *it; ++it)
      items.push_back(idOf(*it));
    return items;
  });
}

// ---- Rich text --------------------------------------------------------------------------------

QtRichText::QtRichText(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent)
    : QtControl(std::move(life), window, nullptr) {
  auto* e = new RichEdit(parent, this);
  widget_ = e;
  // Pasted text comes in without its formatting, so the document holds just text the program can
  // write back.
  e->setAcceptRichText(false);
  e->setLineWrapMode(QTextEdit::NoWrap);
  // The widget shows no menu of its own; the window hears of the right button through NM_RCLICK
  // and can show one.
  e->setContextMenuPolicy(Qt::NoContextMenu);
  // Direct: the signal comes from the view on the GUI thread, where the window's logic runs.
  QObject::connect(
      e, &QTextEdit::cursorPositionChanged, e, [this] { notify(ui::EN_SELCHANGE); },
      Qt::DirectConnection);
  e->show();
}
QTextEdit* QtRichText::edit() const { return static_cast<QTextEdit*>(widget_.data()); }

// Line ends: the document holds none of the file's CR bytes. A CR before LF is kept as the state
// of its line's block (new blocks, made by the user, take the state of the block before them);
// a CR alone is shown as the CR symbol. So plainText() gives every line end back as it came.
namespace {
constexpr char16_t kLoneCr = 0x240D;
constexpr int kCrLfBlock = 1;
constexpr int kLfBlock = 0;
}  // namespace

// Replaces the content with formatted runs and notes how each line ended. For "a\r\nb\rc\n" the
// first block is "a" with kCrLfBlock, the second is "b", the CR symbol and "c" with kLfBlock, and
// the third is empty with no state.
void QtRichText::setContent(const std::vector<ui::TextRun>& runs) {
  OnGui(life_, [&] {
    if (!edit()) return;
    std::string all;
    for (const auto& r : runs) all += r.text;
    // The encoding is chosen from the joined runs and kept in encoding_, so that a run of plain
    // ASCII is not read differently from its neighbours and plainText() can encode the same way.
    encoding_ = DecodeBytes(all).encoding;
    // The content is built in a document of its own, laid out once when the view takes it;
    // loading is no edit the user could undo.
    auto* doc = new QTextDocument(edit());
    // A fresh document starts with the application's font, so the view's own default is carried
    // over for runs that name no face or size.
    doc->setDefaultFont(edit()->document()->defaultFont());
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    edit()->ensurePolished();  // its palette is the one it is shown with
    const QColor background = edit()->palette().color(QPalette::Base);
    std::vector<int> lineEnds;  // the state of each line's block, in order
    size_t at = 0;              // where the run starts in `all`
    for (const auto& r : runs) {
      QTextCharFormat format;
      if (!r.face.empty()) format.setFontFamilies({ToQString(r.face)});
      if (r.pointSize > 0) format.setFontPointSize(r.pointSize);
      if (const auto color = ReadableTextColor(r.color, background)) format.setForeground(*color);
      format.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
      QString text;
      size_t from = 0;  // start of the piece not yet decoded
      for (size_t i = 0; i < r.text.size(); ++i) {
        const size_t g = at + i;
        // Looks in `all`, not in the run, because a CR may end one run and its LF begin the next.
        if (r.text[i] == '\n')
          lineEnds.push_back(g > 0 && all[g - 1] == '\r' ? kCrLfBlock : kLfBlock);
        if (r.text[i] != '\r') continue;
        text += DecodeAs(std::string_view(r.text).substr(from, i - from), encoding_);
        from = i + 1;
        // A CR before LF is dropped, as the block's state will record it; one followed by anything
        // else, or by the end, becomes the visible symbol.
        if (g + 1 >= all.size() || all[g + 1] != '\n') text += QChar(kLoneCr);
      }
      text += DecodeAs(std::string_view(r.text).substr(from), encoding_);
      cursor.insertText(text, format);
      at += r.text.size();
    }
    cursor.endEditBlock();
    // States are set after the text is in, when there is a block for each line. The last block
    // ends with no line break and so gets no state.
    QTextBlock block = doc->begin();
    for (int state : lineEnds) {
      if (!block.isValid()) break;
      block.setUserState(state);
      block = block.next();
    }
    doc->setUndoRedoEnabled(true);
    const QSignalBlocker quiet(edit());  // a new content is no move of the user's caret
    QTextDocument* old = edit()->document();
    const bool oldIsOurs = old->parent() == edit();  // the view's first document is its own
    edit()->setDocument(doc);
    // QTextEdit does not delete the document it gives up, so it is done here, and later, in case
    // something still uses it in this round of events.
    if (oldIsOurs) old->deleteLater();
    edit()->moveCursor(QTextCursor::Start);
    edit()->document()->setModified(false);
  });
}

// Joins the blocks and puts back the line ends that setContent() took out. The break before a
// block uses the state of the block above it: with states kCrLfBlock and kLfBlock, "a", "b" and an
// empty block give "a\r\nb\n".
std::string QtRichText::plainText() const {
  return OnGuiResult(life_, std::string(), [&] {
    if (!edit()) return std::string();
    QString text;
    int state = kLfBlock;
    const QTextDocument* doc = edit()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      if (b != doc->begin())
        text += state == kCrLfBlock ? QStringLiteral("\r\n") : QStringLiteral("\n");
      // Read after the break is written, as it describes the end of this block. A block without a
      // state leaves the last known one in force.
      if (b.userState() >= 0) state = b.userState();
      QString line = b.text();
      line.replace(QChar(kLoneCr), QChar(u'\r'));
      text += line;
    }
    return EncodeText(text, encoding_);
  });
}

// Lines are not wrapped, so a block's number is its line number; the block at the view's top left
// corner is the first one shown.
int QtRichText::firstVisibleLine() const {
  return OnGuiResult(life_, 0, [&] {
    if (!edit()) return 0;
    return edit()->cursorForPosition(QPoint(0, 0)).blockNumber();
  });
}

void QtRichText::scrollLines(int lines) {
  OnGui(life_, [&] {
    if (!edit()) return;
    QTextDocument* doc = edit()->document();
    const int first = edit()->cursorForPosition(QPoint(0, 0)).blockNumber();
    const int target = std::clamp(first + lines, 0, doc->blockCount() - 1);
    const QTextBlock block = doc->findBlockByNumber(target);
    const qreal top = doc->documentLayout()->blockBoundingRect(block).top();
    edit()->verticalScrollBar()->setValue(static_cast<int>(top));
  });
}

int QtRichText::caretPosition() const {
  return OnGuiResult(life_, 0, [&] { return edit() ? edit()->textCursor().position() : 0; });
}
void QtRichText::setCaretPosition(int index) {
  OnGui(life_, [&] {
    if (!edit()) return;
    QTextCursor c = edit()->textCursor();
    // characterCount() includes the final block separator, so the last valid position is one less:
    // "abc" counts 4 and allows 0 to 3, and an empty document allows 0.
    c.setPosition(std::clamp(index, 0, edit()->document()->characterCount() - 1));
    edit()->setTextCursor(c);
  });
}
// A negative index is taken as 0, and one past the end gives the last line.
int QtRichText::lineFromChar(int index) const {
  return OnGuiResult(life_, 0, [&] {
    if (!edit()) return 0;
    const QTextBlock b = edit()->document()->findBlock(std::max(index, 0));
    return b.isValid() ? b.blockNumber() : edit()->document()->blockCount() - 1;
  });
}
// The position of a line's first character, or -1 when there is no such line; the opposite of
// lineFromChar().
int QtRichText::lineIndex(int line) const {
  return OnGuiResult(life_, -1, [&] {
    if (!edit() || line < 0) return -1;
    const QTextBlock b = edit()->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
  });
}
int QtRichText::charFromPoint(int x, int y) const {
  return OnGuiResult(
      life_, 0, [&] { return edit() ? edit()->cursorForPosition(QPoint(x, y)).position() : 0; });
}
// Marks the finder's spans on one line and drops the marks set before. A negative line, a line
// past the end or an empty finder just clears them. Extra selections lie over the text, so the
// document, its undo list and its modified flag stay as they are.
void QtRichText::markLine(int line, const ui::SpanFinder& finder) {
  OnGui(life_, [&] {
    markedLine_ = -1;
    marks_.clear();
    if (!edit()) return;
    QList<QTextEdit::ExtraSelection> selections;
    const QTextBlock block = line >= 0 ? edit()->document()->findBlockByNumber(line) : QTextBlock();
    if (finder && block.isValid()) {
      // The finder works on bytes, so the line is encoded again, and the spans are turned back
      // into character positions within the block.
      const std::string bytes = EncodeText(block.text(), encoding_);
      markedLine_ = line;
      marks_ = finder(bytes);
      const FoundTextColors colors = FoundColors(edit()->palette());
      for (const ui::TextSpan& span : marks_) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(block);
        selection.cursor.setPosition(block.position() + CharIndexOf(bytes, span.begin, encoding_));
        selection.cursor.setPosition(
            block.position() + CharIndexOf(bytes, span.begin + span.length, encoding_),
            QTextCursor::KeepAnchor);
        selection.format.setForeground(colors.text);
        selection.format.setBackground(colors.background);
        selections.append(selection);
      }
    }
    edit()->setExtraSelections(selections);
  });
}
bool QtRichText::isModified() const {
  return OnGuiResult(life_, false, [&] { return edit() && edit()->document()->isModified(); });
}
void QtRichText::setModified(bool modified) {
  OnGui(life_, [&] {
    if (edit()) edit()->document()->setModified(modified);
  });
}
void QtRichText::setReadOnly(bool readOnly) {
  OnGui(life_, [&] {
    if (edit()) edit()->setReadOnly(readOnly);
  });
}

// ---- Push button ------------------------------------------------------------------------------

QtPushButton::QtPushButton(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent,
                           std::string_view text, int id)
    : QtControl(std::move(life), window, new QPushButton(parent)), text_(text) {
  auto* button = static_cast<QPushButton*>(widget());
  button->setText(ToQString(text_));
  // Queued: the procedure runs once the click is done with the button, so it may close the
  // window (and the button with it).
  QObject::connect(
      button, &QPushButton::clicked, button,
      [window, id, life = life_] {
        // By the time the queued click runs the window may be gone; `life` is held by value, so it
        // can be asked without touching the window.
        if (!life->destroyed)
          window->send(ui::WM_COMMAND, ui::MakeCommand(static_cast<uint16_t>(id), ui::BN_CLICKED));
      },
      Qt::QueuedConnection);
  button->show();
}
std::string QtPushButton::text() const {
  return OnGuiResult(life_, std::string(), [&] { return text_; });
}
void QtPushButton::setEnabled(bool enabled) {
  OnGui(life_, [&] {
    if (widget_) widget_->setEnabled(enabled);
  });
}
bool QtPushButton::isEnabled() const {
  return OnGuiResult(life_, false, [&] { return widget_ && widget_->isEnabled(); });
}

// Inserts at the caret as an edit of the user's kind: it replaces a selection, can be undone and
// marks the document modified.
void QtRichText::typeText(std::string_view text) {
  OnGui(life_, [&] {
    if (edit()) edit()->insertPlainText(DecodeBytes(text).text);
  });
}
void QtRichText::onRightButtonUp(int x, int y) { notify(ui::NM_RCLICK, 0, x, y); }

// ---- Status bar -------------------------------------------------------------------------------

QtStatusBar::QtStatusBar(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent,
                         std::string_view text)
    : QtControl(std::move(life), window, nullptr) {
  auto* bar = new BarWidget(parent);
  widget_ = bar;
  bar->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  bar->onResize = [this] { layoutParts(); };
  // One line of text plus 6 pixels for the frame and margins. The bar sits at the bottom of the
  // parent, or at the top if the parent is lower than the bar.
  const int h = QFontMetrics(bar->font()).height() + 6;
  bar->setGeometry(0, std::max(parent->height() - h, 0), parent->width(), h);
  // Needs texts_ to have an entry already.
  texts_[0] = text;
  layoutParts();
  bar->show();
}

// Makes the number of labels match edges_, then places and fills them from left to right. For
// edges 100, 200 and -1 on a bar 300 wide the parts run 0 to 100, 100 to 200 and 200 to 300. Reads
// texts_[i] for each edge, so texts_ must be at least as long as edges_.
void QtStatusBar::layoutParts() {
  if (!widget_) return;
  while (labels_.size() < edges_.size()) {
    auto* l = new QLabel(widget_);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setTextFormat(Qt::PlainText);
    l->show();
    labels_.push_back(l);
  }
  while (labels_.size() > edges_.size()) {
    delete labels_.back();
    labels_.pop_back();
  }
  int left = 0;
  for (size_t i = 0; i < edges_.size(); ++i) {
    // A negative edge means the right end of the bar, and an edge beyond the bar is cut to it;
    // parts left with no room get width 0.
    const int right = edges_[i] < 0 ? widget_->width() : std::min(edges_[i], widget_->width());
    labels_[i]->setGeometry(left, 1, std::max(right - left, 0), widget_->height() - 2);
    labels_[i]->setText(ToQString(texts_[i]));
    left = right;
  }
}

void QtStatusBar::setParts(const std::vector<int>& rightEdges) {
  OnGui(life_, [&] {
    // An empty list is ignored, so the bar keeps the parts it has.
    if (rightEdges.empty()) return;
    edges_ = rightEdges;
    // Parts that remain keep their text, new ones start empty, and the texts of parts removed are
    // lost. It must come before layoutParts(), which reads one text per edge.
    texts_.resize(edges_.size());
    layoutParts();
  });
}
void QtStatusBar::setText(int part, std::string_view text) {
  OnGui(life_, [&] {
    // A part that does not exist is ignored; setParts() has to make it first.
    if (part < 0 || part >= static_cast<int>(texts_.size())) return;
    texts_[static_cast<size_t>(part)] = text;
    layoutParts();
  });
}
std::string QtStatusBar::text(int part) const {
  return OnGuiResult(life_, std::string(), [&] {
    return (part >= 0 && part < static_cast<int>(texts_.size())) ? texts_[static_cast<size_t>(part)]
                                                                 : std::string();
  });
}
int QtStatusBar::height() const {
  return OnGuiResult(life_, 0, [&] { return widget_ ? widget_->height() : 0; });
}

// The body of notify() is in this file, so it is instantiated here for the bases that use it. A
// new control that calls notify() from another file needs its base added, or the link fails.
template class QtControl<ui::StaticText>;
template class QtControl<ui::ProgressBar>;
template class QtControl<ui::ListBox>;
template class QtControl<ui::Tree>;
template class QtControl<ui::RichText>;
template class QtControl<ui::StatusBar>;

}  // namespace lyr::qt
