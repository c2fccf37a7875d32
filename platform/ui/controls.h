// The child controls of a window: status text, progress bar, list box, tree, rich text view and
// status bar. All are made by their window (Window::create...) and die with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/window.h"

namespace lyr::ui {

// What every control offers. Threads: see Window.
class Control {
 public:
  virtual ~Control() = default;
  virtual void move(const Rect& place) = 0;
  virtual Rect place() const = 0;
  // The font of the control; null gives back the system font. The description is copied.
  virtual void setFont(const FontDescription* font) = 0;
  virtual void setFocus() = 0;
  virtual bool hasFocus() const = 0;
};

// A one-line bordered text (the status text of the results and replace windows).
class StaticText : public Control {
 public:
  virtual void setText(std::string_view text) = 0;
  virtual std::string text() const = 0;
};

class ProgressBar : public Control {
 public:
  virtual void setRange(int low, int high) = 0;
  virtual void setPosition(int position) = 0;
  virtual int position() const = 0;
  virtual int rangeLow() const = 0;
  virtual int rangeHigh() const = 0;
};

// A list of lines, not sorted, lines always added at the end.
class ListBox : public Control {
 public:
  virtual void addString(std::string_view text) = 0;
  virtual void clear() = 0;
  virtual int count() const = 0;
  virtual std::string itemText(int index) const = 0;
  // Adds all lines in one call (a worker hands a batch over at once).
  virtual void addStrings(const std::vector<std::string>& lines) {
    for (const auto& l : lines) addString(l);
  }
};

// A run of bytes of a text: `length` bytes from byte `begin`.
struct TextSpan {
  size_t begin = 0;
  size_t length = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};
// The spans of a text to show marked (the words a search found in it), in increasing order and
// not overlapping. Called on the GUI thread.
using SpanFinder = std::function<std::vector<TextSpan>(std::string_view text)>;

// A tree item handle: 0 is no item. A deleted item's handle never names another item later, so
// a stale handle is harmless: operations on it do nothing and reads give empty / 0.
using TreeItem = uint64_t;
constexpr TreeItem kNoItem = 0;

// Children handed to a tree in one call (Tree::appendChildren): their texts one after the other,
// where each one ends, and each one's item data (0: none).
struct ChildTexts {
  std::string text;
  std::vector<uint32_t> ends;
  std::vector<int64_t> data;

  void add(std::string_view t, int64_t d) {
    text.append(t);
    ends.push_back(static_cast<uint32_t>(text.size()));
    data.push_back(d);
  }
  size_t size() const { return ends.size(); }
  bool empty() const { return ends.empty(); }
  std::string_view at(size_t k) const {
    const size_t begin = k == 0 ? 0 : ends[k - 1];
    return std::string_view(text).substr(begin, ends[k] - begin);
  }
};

// A tree of text items with a bold state. Notifications go to the parent window's procedure as
// WM_NOTIFY: TVN_KEYDOWN (key), NM_DBLCLK and NM_RETURN (after the tree's own reaction: a double
// click or Enter toggles a parent item's expanded state).
class Tree : public Control {
 public:
  // Inserts at the root, placed by the order of platform/item_order.h.
  virtual TreeItem insertSorted(std::string_view text) = 0;
  // Inserts as the last child of `parent` (kNoItem: last at the root). A parent that no longer
  // exists gives kNoItem and inserts nothing.
  virtual TreeItem insertLast(TreeItem parent, std::string_view text) = 0;
  // A root item placed sorted with `children` under it in their order, in one call.
  virtual TreeItem insertSortedWithChildren(std::string_view text,
                                            const std::vector<std::string>& children) {
    TreeItem item = insertSorted(text);
    if (item != kNoItem)
      for (const auto& c : children) insertLast(item, c);
    return item;
  }
  // Appends `texts` as the last children of `parent`, in their order, in one call; the handles
  // of the new items in the same order, none when the parent no longer exists.
  virtual std::vector<TreeItem> insertChildren(TreeItem parent,
                                               const std::vector<std::string_view>& texts) {
    std::vector<TreeItem> items;
    for (const std::string_view t : texts) {
      const TreeItem item = insertLast(parent, t);
      if (item == kNoItem) break;
      items.push_back(item);
    }
    return items;
  }
  // The same with each child's data (as setItemData would set it), in one call that may take the
  // storage of `children` (left empty). The number of children appended: all of them, or 0 when
  // the parent no longer exists.
  virtual size_t appendChildren(TreeItem parent, ChildTexts&& children) {
    std::vector<std::string_view> texts;
    texts.reserve(children.size());
    for (size_t k = 0; k < children.size(); ++k) texts.push_back(children.at(k));
    const std::vector<TreeItem> items = insertChildren(parent, texts);
    for (size_t k = 0; k < items.size(); ++k)
      if (children.data[k] != 0) setItemData(items[k], children.data[k]);
    children = ChildTexts();
    return items.size();
  }
  virtual std::string itemText(TreeItem item) const = 0;
  virtual void setItemText(TreeItem item, std::string_view text) = 0;
  virtual bool isBold(TreeItem item) const = 0;
  virtual void setBold(TreeItem item, bool bold) = 0;
  // A number the window keeps with an item and never shows (what the item stands for, so that
  // nothing is read back from its text): 0 until set, and for no item or a deleted one.
  virtual void setItemData(TreeItem item, int64_t data) = 0;
  virtual int64_t itemData(TreeItem item) const = 0;
  virtual TreeItem root() const = 0;  // the first item at the root
  virtual TreeItem parent(TreeItem item) const = 0;
  virtual TreeItem firstChild(TreeItem item) const = 0;
  virtual TreeItem nextSibling(TreeItem item) const = 0;
  // The item below `item` as shown: its first child when expanded, else the next sibling of it or
  // of the nearest ancestor that has one.
  virtual TreeItem nextVisible(TreeItem item) const = 0;
  virtual bool isExpanded(TreeItem item) const = 0;
  virtual void setExpanded(TreeItem item, bool expanded) = 0;
  virtual TreeItem selection() const = 0;
  // Makes `item` the selection, alone (kNoItem: none).
  virtual void select(TreeItem item) = 0;
  // Every selected item in display order: the selection() item and the others the user added to
  // it (Ctrl or Shift with a click), unless the user took it out again. The default has the
  // selection() item alone.
  virtual std::vector<TreeItem> selectedItems() const {
    const TreeItem item = selection();
    return item == kNoItem ? std::vector<TreeItem>{} : std::vector<TreeItem>{item};
  }
  // Deletes the item with all its children; the selection moves as the platform's tree does.
  virtual void deleteItem(TreeItem item) = 0;
  virtual void deleteAll() = 0;
  virtual int count() const = 0;  // all items

  // Child items (items with a parent) show the spans `finder` gives of their text marked, in a
  // colour that stays readable on the tree's background; the finder is asked only for items
  // being shown, never as items are inserted. An empty finder marks nothing. GUI thread.
  void setMarker(SpanFinder finder) { marker_ = std::move(finder); }
  const SpanFinder& marker() const { return marker_; }
  // The spans an item shows marked.
  std::vector<TextSpan> marks(TreeItem item) const {
    if (!marker_ || item == kNoItem || parent(item) == kNoItem) return {};
    return marker_(itemText(item));
  }

 private:
  SpanFinder marker_;
};

// A run of formatted text for the rich text view.
struct TextRun {
  std::string text;    // bytes; "\n" breaks lines
  std::string face;    // empty: the view's font
  int pointSize = 0;   // 0: the view's size
  uint32_t color = 0;  // 0xRRGGBB
  bool bold = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// An editable multi-line formatted text (the editor window).
class RichText : public Control {
 public:
  // Replaces the content; clears the modified flag and puts the caret at the start.
  virtual void setContent(const std::vector<TextRun>& runs) = 0;
  // The whole text as plain bytes, lines separated as they were given.
  virtual std::string plainText() const = 0;
  // The first line shown, counted from 0.
  virtual int firstVisibleLine() const = 0;
  // Scrolls by `lines` (negative: up), clamped to the text.
  virtual void scrollLines(int lines) = 0;
  // The caret's character index.
  virtual int caretPosition() const = 0;
  virtual void setCaretPosition(int index) = 0;
  // The character index nearest to a point of the client area.
  virtual int charFromPoint(int x, int y) const = 0;
  // The line (from 0) that holds character index `index`, and the character index where line
  // `line` (from 0) starts, -1 when there is no such line. The defaults count plainText() one
  // byte a character; a view that counts otherwise overrides both.
  virtual int lineFromChar(int index) const {
    const std::string text = plainText();
    const size_t end = std::min(text.size(), static_cast<size_t>(std::max(index, 0)));
    return static_cast<int>(std::count(text.begin(), text.begin() + end, '\n'));
  }
  virtual int lineIndex(int line) const {
    if (line < 0) return -1;
    const std::string text = plainText();
    size_t at = 0;
    for (int i = 0; i < line; ++i) {
      at = text.find('\n', at);
      if (at == std::string::npos) return -1;
      ++at;
    }
    return static_cast<int>(at);
  }
  virtual bool isModified() const = 0;
  virtual void setModified(bool modified) = 0;
  // The user typed `text` at the caret (for tests and adapters: an edit by the user).
  virtual void typeText(std::string_view text) = 0;
  // A read-only view takes no edit from the user (the program still sets its content).
  virtual void setReadOnly(bool readOnly) { (void)readOnly; }
  // Shows the spans `finder` gives of the bytes of line `line` (from 0) marked, as the tree marks
  // its items, until the next call; a line that does not exist (or an empty finder) clears the
  // marks. The default keeps the spans for markedLine() and marks(), found in plainText().
  virtual void markLine(int line, const SpanFinder& finder) {
    markedLine_ = -1;
    marks_.clear();
    const int start = lineIndex(line);
    if (!finder || start < 0) return;
    const std::string text = plainText();
    const size_t end = std::min(text.find('\n', static_cast<size_t>(start)), text.size());
    markedLine_ = line;
    marks_ = finder(std::string_view(text).substr(start, end - start));
  }
  int markedLine() const { return markedLine_; }
  const std::vector<TextSpan>& marks() const { return marks_; }

 protected:
  int markedLine_ = -1;
  std::vector<TextSpan> marks_;
};

// A push button of a window (Window::createPushButton).
class PushButton : public Control {
 public:
  virtual std::string text() const = 0;
  // A disabled button takes no click.
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
};

// A bar of text parts along the bottom edge of its window.
class StatusBar : public Control {
 public:
  // Right edges of the parts in pixels; -1 reaches the window's right border.
  virtual void setParts(const std::vector<int>& rightEdges) = 0;
  virtual void setText(int part, std::string_view text) = 0;
  virtual std::string text(int part) const = 0;
  virtual int height() const = 0;
};

}  // namespace lyr::ui
