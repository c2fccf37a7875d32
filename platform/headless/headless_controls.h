// The controls of the in-memory adapter: status text, progress bar, list box, tree, rich text
// view and status bar, each with what a test needs to act as the user on it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_adapter.h"
#include "platform/ui/controls.h"

namespace lyr::headless {

// What every control shares: its window's life, its parent, place, font and focus.
template <class Base>
class ControlBase : public Base {
 public:
  ControlBase(std::shared_ptr<WindowLife> life, ui::Window* parent, const ui::Rect& place)
      : life_(std::move(life)), parent_(parent), place_(place) {}
  void move(const ui::Rect& place) override {
    CallGuard g(*life_);
    if (g) place_ = place;
  }
  ui::Rect place() const override {
    CallGuard g(*life_);
    return g ? place_ : ui::Rect{};
  }
  void setFont(const ui::FontDescription* font) override {
    CallGuard g(*life_);
    if (!g) return;
    if (font)
      font_ = *font;
    else
      font_.reset();
  }
  // The control's font; empty for the system font.
  std::optional<ui::FontDescription> font() const {
    CallGuard g(*life_);
    return font_;
  }
  void setFocus() override {
    CallGuard g(*life_);
    if (g) life_->adapter->setFocus(parent_, this);
  }
  bool hasFocus() const override {
    CallGuard g(*life_);
    return g && life_->adapter->focusControl() == this;
  }
  ui::Window* parent() const { return parent_; }

 protected:
  std::shared_ptr<WindowLife> life_;
  ui::Window* parent_;
  ui::Rect place_;
  std::optional<ui::FontDescription> font_;
};

class HeadlessStaticText : public ControlBase<ui::StaticText> {
 public:
  using ControlBase::ControlBase;
  void setText(std::string_view text) override;
  std::string text() const override;

 private:
  std::string text_;
};

class HeadlessProgressBar : public ControlBase<ui::ProgressBar> {
 public:
  using ControlBase::ControlBase;
  void setRange(int low, int high) override;
  void setPosition(int position) override;
  int position() const override;
  int rangeLow() const override;
  int rangeHigh() const override;

 private:
  int low_ = 0, high_ = 100, position_ = 0;
};

class HeadlessListBox : public ControlBase<ui::ListBox> {
 public:
  using ControlBase::ControlBase;
  void addString(std::string_view text) override;
  void addStrings(const std::vector<std::string>& lines) override;
  void clear() override;
  int count() const override;
  std::string itemText(int index) const override;
  std::vector<std::string> lines() const;

 private:
  std::vector<std::string> lines_;
};

class HeadlessTree : public ControlBase<ui::Tree> {
 public:
  using ControlBase::ControlBase;
  ui::TreeItem insertSorted(std::string_view text) override;
  ui::TreeItem insertLast(ui::TreeItem parent, std::string_view text) override;
  ui::TreeItem insertSortedWithChildren(std::string_view text,
                                        const std::vector<std::string>& children) override;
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
  std::vector<ui::TreeItem> selectedItems() const override;
  void deleteItem(ui::TreeItem item) override;
  void deleteAll() override;
  int count() const override;

  // The user's actions: a key (TVN_KEYDOWN to the parent), a double click on an item (selects
  // it, toggles a parent item, then NM_DBLCLK), Enter (NM_RETURN).
  void pressKey(int virtualKey);
  void doubleClick(ui::TreeItem item);
  void pressReturn();
  // Ctrl+C (TVN_KEYDOWN of 'C' with the Ctrl key).
  void pressCopy();
  // Ctrl with a click: adds `item` to the selection (the selection() item stays).
  void selectAlso(ui::TreeItem item);
  // The right button on an item: an item outside the selection becomes the selection, then
  // NM_RCLICK (point 0, 0).
  void rightClick(ui::TreeItem item);
  // The tree as text, one item a line, children indented by two blanks, bold items marked "*".
  std::string dump() const;

 private:
  struct Node {
    std::string text;
    int64_t data = 0;
    bool bold = false;
    bool expanded = false;
    ui::TreeItem parent = ui::kNoItem;
    std::vector<ui::TreeItem> children;
  };
  const Node* node(ui::TreeItem item) const;
  std::vector<ui::TreeItem>& siblingsOf(ui::TreeItem parent);
  const std::vector<ui::TreeItem>& siblingsOf(ui::TreeItem parent) const;
  ui::TreeItem add(ui::TreeItem parent, size_t index, std::string_view text);
  ui::TreeItem insertSortedLocked(std::string_view text);
  void erase(ui::TreeItem item);
  void notify(int32_t code, int32_t key, bool control = false);
  std::map<ui::TreeItem, Node> nodes_;
  std::vector<ui::TreeItem> roots_;
  ui::TreeItem selection_ = ui::kNoItem;
  std::vector<ui::TreeItem> alsoSelected_;  // added to the selection
  ui::TreeItem nextId_ = 1;
};

class HeadlessRichText : public ControlBase<ui::RichText> {
 public:
  // The view shows this many lines; a line is 16 pixels high and a character 8 pixels wide.
  static constexpr int kVisibleLines = 20;
  using ControlBase::ControlBase;
  void setContent(const std::vector<ui::TextRun>& runs) override;
  std::string plainText() const override;
  int firstVisibleLine() const override;
  void scrollLines(int lines) override;
  int caretPosition() const override;
  void setCaretPosition(int index) override;
  int charFromPoint(int x, int y) const override;
  bool isModified() const override;
  void setModified(bool modified) override;
  void typeText(std::string_view text) override;
  std::vector<ui::TextRun> content() const;
  // The user releases the right button at a point (NM_RCLICK to the parent).
  void rightClick(int x, int y);

 private:
  int lineCount() const;
  void notifyCaretMoved();  // EN_SELCHANGE to the parent
  std::vector<ui::TextRun> runs_;
  std::string text_;
  int first_ = 0;
  int caret_ = 0;
  bool modified_ = false;
};

class HeadlessStatusBar : public ControlBase<ui::StatusBar> {
 public:
  using ControlBase::ControlBase;
  void setParts(const std::vector<int>& rightEdges) override;
  void setText(int part, std::string_view text) override;
  std::string text(int part) const override;
  int height() const override { return 20; }
  std::vector<int> parts() const;

 private:
  std::vector<int> parts_{-1};
  std::vector<std::string> texts_{""};
};

// A multi-line edit's text as a script box.
class HeadlessScriptBox : public ui::ScriptBox {
 public:
  explicit HeadlessScriptBox(std::string* text) : text_(text) {}
  int lineCount() const override;
  std::string line(int index) const override;
  std::string text() const override { return *text_; }
  void setText(std::string_view text) override;
  size_t textLimit() const override { return ui::kDefaultScriptBoxLimit; }

 private:
  std::string* text_;
};

}  // namespace lyr::headless
