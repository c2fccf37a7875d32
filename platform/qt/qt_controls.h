// The controls of the Qt adapter: each port object drives one widget, from any thread (calls from
// a worker go through OnGui).
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/qt/gui_call.h"
#include "platform/qt/text_codec.h"
#include "platform/ui/controls.h"

class QLabel;
class QProgressBar;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QTextEdit;

namespace lyr::qt {

class TreeWidget;

// A font of the program as a Qt font; null gives the application's font.
QFont ToQFont(const ui::FontDescription* font);

template <class Base>
class QtControl : public Base {
 public:
  QtControl(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* widget)
      : life_(std::move(life)), window_(window), widget_(widget) {}
  void move(const ui::Rect& r) override {
    OnGui(life_, [&] {
      if (widget_) widget_->setGeometry(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
    });
  }
  ui::Rect place() const override {
    return OnGuiResult(life_, ui::Rect{}, [&] {
      if (!widget_) return ui::Rect{};
      const QRect g = widget_->geometry();
      return ui::Rect{g.x(), g.y(), g.width(), g.height()};
    });
  }
  void setFont(const ui::FontDescription* font) override {
    OnGui(life_, [&] {
      if (widget_) widget_->setFont(ToQFont(font));
    });
  }
  void setFocus() override {
    OnGui(life_, [&] {
      if (widget_) widget_->setFocus(Qt::OtherFocusReason);
    });
  }
  bool hasFocus() const override {
    return OnGuiResult(life_, false, [&] { return widget_ && widget_->hasFocus(); });
  }
  QWidget* widget() const { return widget_; }

 protected:
  // Sends a notification to the window's procedure (GUI thread).
  void notify(int32_t code, int32_t key = 0, int x = 0, int y = 0, bool control = false);
  std::shared_ptr<WindowLife> life_;
  ui::Window* window_;
  QPointer<QWidget> widget_;
};

class QtStaticText : public QtControl<ui::StaticText> {
 public:
  QtStaticText(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent);
  // Its size is fixed to its place: a new text, many a second while a search runs, then asks
  // its window for no new layout.
  void move(const ui::Rect& r) override;
  void setText(std::string_view text) override;
  std::string text() const override;

 private:
  std::string text_;  // the bytes last set, as a status text keeps them
};

class QtProgressBar : public QtControl<ui::ProgressBar> {
 public:
  QtProgressBar(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent);
  void setRange(int low, int high) override;
  void setPosition(int position) override;
  int position() const override;
  int rangeLow() const override;
  int rangeHigh() const override;

 private:
  QProgressBar* bar() const;
  // The bar's own setValue() repaints the whole window at once; a run steps it thousands of
  // times a second, so the range and position live here and the bar shows them once per turn
  // of the event loop, painted with the window's next paint.
  void showLater();
  struct State {
    int low = 0, high = 100, position = 0;
    bool posted = false;  // a call to show them waits in the event loop
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();  // shared with that call
};

class QtListBox : public QtControl<ui::ListBox> {
 public:
  QtListBox(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent);
  void addString(std::string_view text) override;
  void addStrings(const std::vector<std::string>& lines) override;
  void clear() override;
  int count() const override;
  std::string itemText(int index) const override;

 private:
  QListWidget* list() const;
  std::vector<std::string> lines_;  // GUI thread
};

class QtTree : public QtControl<ui::Tree> {
 public:
  QtTree(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent);
  ui::TreeItem insertSorted(std::string_view text) override;
  ui::TreeItem insertLast(ui::TreeItem parent, std::string_view text) override;
  ui::TreeItem insertSortedWithChildren(std::string_view text,
                                        const std::vector<std::string>& children) override;
  std::vector<ui::TreeItem> insertChildren(ui::TreeItem parent,
                                           const std::vector<std::string_view>& texts) override;
  size_t appendChildren(ui::TreeItem parent, ui::ChildTexts&& children) override;
  std::string itemText(ui::TreeItem item) const override;
  void setItemText(ui::TreeItem item, std::string_view text) override;
  bool isBold(ui::TreeItem item) const override;
  void setBold(ui::TreeItem item, bool bold) override;
  void setItemData(ui::TreeItem item, int64_t data) override;
  int64_t itemData(ui::TreeItem item) const override;
  ui::TreeItem root() const override;
  ui::TreeItem parent(ui::TreeItem item) const override;
  ui::TreeItem firstChild(ui::TreeItem item) const override;
  ui::TreeItem nextSibling(ui::TreeItem item) const override;
  ui::TreeItem nextVisible(ui::TreeItem item) const override;
  bool isExpanded(ui::TreeItem item) const override;
  void setExpanded(ui::TreeItem item, bool expanded) override;
  ui::TreeItem selection() const override;
  void select(ui::TreeItem item) override;
  void deleteItem(ui::TreeItem item) override;
  void deleteAll() override;
  int count() const override;

  // From the widget (GUI thread): the user's key, double click and Enter.
  void onKey(int virtualKey);
  void onDoubleClick();
  void onReturn();
  void onCopy();                     // Ctrl+C
  void onContextMenu(int x, int y);  // a point of the tree's own area
  std::vector<ui::TreeItem> selectedItems() const override;

 private:
  TreeWidget* tree() const;
  QTreeWidgetItem* find(ui::TreeItem item) const;
  ui::TreeItem idOf(QTreeWidgetItem* item) const;
  ui::TreeItem add(QTreeWidgetItem* parent, int index, std::string_view text);
  // A new item not yet in the tree, with its handle.
  QTreeWidgetItem* make(std::string_view text, ui::TreeItem& id);
  QTreeWidgetItem* makeWithId(std::string_view text, ui::TreeItem id) const;
  ui::TreeItem addSorted(std::string_view text);
  void forget(QTreeWidgetItem* item);
  bool live(ui::TreeItem item) const;  // made, or waiting to be made
  // Appends `children` under `p` and gives their handles to `ids` (when not null). GUI thread.
  size_t append(QTreeWidgetItem* p, ui::ChildTexts&& children, std::vector<ui::TreeItem>* ids);
  void storeData(ui::TreeItem item, int64_t data) const;  // of an item made
  // Children given to a collapsed item wait as texts (one run per call, its handles following
  // one another from `first`, its storage as the caller handed it over) and become items when
  // the item is expanded or any of them is asked for: a results tree of 100,000 lines under
  // collapsed files costs the view nothing until it shows them.
  struct PendingRun {
    ui::TreeItem first = ui::kNoItem;
    ui::ChildTexts children;
  };
  void dropPending(QTreeWidgetItem* parent) const;  // forgets what waits under `parent`
  void materialize(QTreeWidgetItem* parent) const;
  // The data of a child still waiting to be made; null for any other handle.
  int64_t* pendingData(ui::TreeItem item) const;
  // GUI thread. Mutable: reading a waiting child makes it (and its siblings) real.
  mutable std::unordered_map<ui::TreeItem, QTreeWidgetItem*> items_;
  mutable std::unordered_map<QTreeWidgetItem*, std::vector<PendingRun>> pending_;  // in order
  // Each run of waiting handles: first handle -> (parent, last handle).
  mutable std::map<ui::TreeItem, std::pair<QTreeWidgetItem*, ui::TreeItem>> pendingRanges_;
  mutable size_t pendingCount_ = 0;
  // The data of the items made, by handle; none for a deleted one.
  mutable std::unordered_map<ui::TreeItem, int64_t> data_;
  ui::TreeItem nextId_ = 1;
};

class QtRichText : public QtControl<ui::RichText> {
 public:
  QtRichText(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent);
  void setContent(const std::vector<ui::TextRun>& runs) override;
  std::string plainText() const override;
  int firstVisibleLine() const override;
  void scrollLines(int lines) override;
  int caretPosition() const override;
  void setCaretPosition(int index) override;
  int charFromPoint(int x, int y) const override;
  int lineFromChar(int index) const override;
  int lineIndex(int line) const override;
  void markLine(int line, const ui::SpanFinder& finder) override;
  bool isModified() const override;
  void setModified(bool modified) override;
  void typeText(std::string_view text) override;
  void setReadOnly(bool readOnly) override;
  void onRightButtonUp(int x, int y);

 private:
  QTextEdit* edit() const;
  TextEncoding encoding_ = TextEncoding::kUtf8;
};

// A window's push button: a click reaches the window's procedure from the event loop.
class QtPushButton : public QtControl<ui::PushButton> {
 public:
  QtPushButton(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent,
               std::string_view text, int id);
  std::string text() const override;
  void setEnabled(bool enabled) override;
  bool isEnabled() const override;

 private:
  std::string text_;
};

class QtStatusBar : public QtControl<ui::StatusBar> {
 public:
  QtStatusBar(std::shared_ptr<WindowLife> life, ui::Window* window, QWidget* parent,
              std::string_view text);
  void setParts(const std::vector<int>& rightEdges) override;
  void setText(int part, std::string_view text) override;
  std::string text(int part) const override;
  int height() const override;

 private:
  void layoutParts();
  std::vector<int> edges_{-1};
  std::vector<std::string> texts_{""};
  std::vector<QLabel*> labels_;
};

}  // namespace lyr::qt
