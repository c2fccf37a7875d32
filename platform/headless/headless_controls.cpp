// The controls of the in-memory adapter.
#include "platform/headless/headless_controls.h"

#include <algorithm>

#include "platform/item_order.h"
#include "platform/text_lines.h"

namespace lyr::headless {

// ---- Static text, progress bar, list box ------------------------------------------------------

void HeadlessStaticText::setText(std::string_view text) {
  // The guard holds the adapter's lock until the method returns, so the new text and its log line
  // appear to other threads as one step.
  CallGuard g(*life_);
  if (!g) return;
  text_ = text;
  life_->adapter->record("text " + life_->name + ": " + text_);
}

std::string HeadlessStaticText::text() const {
  CallGuard g(*life_);
  // The copy to be returned is made before the guard is destroyed, so it is taken under the lock
  // and the caller may use it without one.
  return g ? text_ : std::string();
}

void HeadlessProgressBar::setRange(int low, int high) {
  CallGuard g(*life_);
  if (!g) return;
  low_ = low;
  high_ = high;
}
void HeadlessProgressBar::setPosition(int position) {
  CallGuard g(*life_);
  // std::clamp needs its lower bound first, and setRange() stores the ends as given, so they are
  // ordered here: with a range of 10 to 0, position 15 becomes 10.
  if (g) position_ = std::clamp(position, std::min(low_, high_), std::max(low_, high_));
}
int HeadlessProgressBar::position() const {
  CallGuard g(*life_);
  return g ? position_ : 0;
}
int HeadlessProgressBar::rangeLow() const {
  CallGuard g(*life_);
  return g ? low_ : 0;
}
int HeadlessProgressBar::rangeHigh() const {
  CallGuard g(*life_);
  return g ? high_ : 0;
}

void HeadlessListBox::addString(std::string_view text) {
  CallGuard g(*life_);
  if (!g) return;
  lines_.emplace_back(text);
  life_->adapter->record("list " + life_->name + ": " + lines_.back());
}
void HeadlessListBox::addStrings(const std::vector<std::string>& lines) {
  // Held over the whole loop, so that lines from other threads can't fall between these.
  // addString() locks again for each line, which works because the adapter's mutex is recursive,
  // and logs each line separately.
  CallGuard g(*life_);
  if (!g) return;
  for (const auto& l : lines) addString(l);
}
void HeadlessListBox::clear() {
  CallGuard g(*life_);
  if (g) lines_.clear();
}
int HeadlessListBox::count() const {
  CallGuard g(*life_);
  return g ? static_cast<int>(lines_.size()) : 0;
}
std::string HeadlessListBox::itemText(int index) const {
  CallGuard g(*life_);
  // The guard is tested first: lines_ may be read only once the lock is held.
  if (!g || index < 0 || index >= static_cast<int>(lines_.size())) return {};
  return lines_[static_cast<size_t>(index)];
}
std::vector<std::string> HeadlessListBox::lines() const {
  CallGuard g(*life_);
  return g ? lines_ : std::vector<std::string>{};
}

// ---- Tree -------------------------------------------------------------------------------------

const HeadlessTree::Node* HeadlessTree::node(ui::TreeItem item) const {
  // Takes no lock itself, so callers hold a guard while they look up an item and use the pointer.
  // Null for kNoItem's place above the roots as for a deleted item, as long as no node has that
  // number.
  auto it = nodes_.find(item);
  return it == nodes_.end() ? nullptr : &it->second;
}

std::vector<ui::TreeItem>& HeadlessTree::siblingsOf(ui::TreeItem parent) {
  // The top-level items have no parent node, so their list is kept apart in roots_. Any other
  // parent must exist: at() throws for an unknown one.
  return parent == ui::kNoItem ? roots_ : nodes_.at(parent).children;
}
const std::vector<ui::TreeItem>& HeadlessTree::siblingsOf(ui::TreeItem parent) const {
  return parent == ui::kNoItem ? roots_ : nodes_.at(parent).children;
}

// The shared last step of every insertion. The caller holds the guard, has made sure that the
// parent exists, and passes an index from 0 to the number of siblings.
ui::TreeItem HeadlessTree::add(ui::TreeItem parent, size_t index, std::string_view text) {
  // Numbers only count up, even after deleteAll(), so the number of a deleted item isn't handed to
  // a later one.
  const ui::TreeItem id = nextId_++;
  Node n;
  n.text = text;
  n.parent = parent;
  nodes_.emplace(id, std::move(n));
  auto& siblings = siblingsOf(parent);
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), id);
  return id;
}

ui::TreeItem HeadlessTree::insertSortedLocked(std::string_view text) {
  // Only the top level is searched, through a callback that gives the text of the i-th root. The
  // caller must hold the guard.
  const size_t index = platform::SortedInsertIndex(
      roots_.size(), [&](size_t i) -> const std::string& { return nodes_.at(roots_[i]).text; },
      text);
  return add(ui::kNoItem, index, text);
}

ui::TreeItem HeadlessTree::insertSorted(std::string_view text) {
  CallGuard g(*life_);
  if (!g) return ui::kNoItem;
  return insertSortedLocked(text);
}

ui::TreeItem HeadlessTree::insertLast(ui::TreeItem parent, std::string_view text) {
  CallGuard g(*life_);
  // The parent is checked here because siblingsOf() would throw for an unknown one; kNoItem is let
  // through and means the top level.
  if (!g || (parent != ui::kNoItem && !node(parent))) return ui::kNoItem;
  return add(parent, siblingsOf(parent).size(), text);
}

ui::TreeItem HeadlessTree::insertSortedWithChildren(std::string_view text,
                                                    const std::vector<std::string>& children) {
  CallGuard g(*life_);
  if (!g) return ui::kNoItem;
  const ui::TreeItem item = insertSortedLocked(text);
  // The current child count as index appends, so children keep the order given and aren't sorted.
  // The one guard around it all keeps other threads from seeing the item with only some of its
  // children.
  for (const auto& c : children) add(item, nodes_.at(item).children.size(), c);
  return item;
}

std::string HeadlessTree::itemText(ui::TreeItem item) const {
  CallGuard g(*life_);
  // A null node stands both for a call that may not act and for an unknown item, so one test
  // covers the two. The other getters of the tree do the same.
  const Node* n = g ? node(item) : nullptr;
  return n ? n->text : std::string();
}
void HeadlessTree::setItemText(ui::TreeItem item, std::string_view text) {
  CallGuard g(*life_);
  if (!g) return;
  if (auto it = nodes_.find(item); it != nodes_.end()) it->second.text = text;
}
bool HeadlessTree::isBold(ui::TreeItem item) const {
  CallGuard g(*life_);
  const Node* n = g ? node(item) : nullptr;
  return n && n->bold;
}
void HeadlessTree::setBold(ui::TreeItem item, bool bold) {
  CallGuard g(*life_);
  if (!g) return;
  if (auto it = nodes_.find(item); it != nodes_.end()) it->second.bold = bold;
}
void HeadlessTree::setItemData(ui::TreeItem item, int64_t data) {
  CallGuard g(*life_);
  if (!g) return;
  if (auto it = nodes_.find(item); it != nodes_.end()) it->second.data = data;
}
int64_t HeadlessTree::itemData(ui::TreeItem item) const {
  CallGuard g(*life_);
  const Node* n = g ? node(item) : nullptr;
  return n ? n->data : 0;
}
ui::TreeItem HeadlessTree::root() const {
  CallGuard g(*life_);
  // The first top-level item; the others are reached from it with nextSibling().
  return g && !roots_.empty() ? roots_.front() : ui::kNoItem;
}
ui::TreeItem HeadlessTree::parent(ui::TreeItem item) const {
  CallGuard g(*life_);
  const Node* n = g ? node(item) : nullptr;
  return n ? n->parent : ui::kNoItem;
}
ui::TreeItem HeadlessTree::firstChild(ui::TreeItem item) const {
  CallGuard g(*life_);
  const Node* n = g ? node(item) : nullptr;
  return n && !n->children.empty() ? n->children.front() : ui::kNoItem;
}
ui::TreeItem HeadlessTree::nextSibling(ui::TreeItem item) const {
  CallGuard g(*life_);
  const Node* n = g ? node(item) : nullptr;
  if (!n) return ui::kNoItem;
  const auto& s = siblingsOf(n->parent);
  // Items don't store their position, so it is searched for among the siblings; the cost grows
  // with their number.
  auto it = std::find(s.begin(), s.end(), item);
  return (it != s.end() && it + 1 != s.end()) ? *(it + 1) : ui::kNoItem;
}
ui::TreeItem HeadlessTree::nextVisible(ui::TreeItem item) const {
  CallGuard g(*life_);
  const Node* n = g ? node(item) : nullptr;
  if (!n) return ui::kNoItem;
  // The expanded flag can be set on an item without children, hence both tests.
  if (n->expanded && !n->children.empty()) return n->children.front();
  // Past the end of a branch, the next item is the nearest following sibling of the item or of one
  // of its ancestors. With roots A and B and a1 the last child of A, a1 has no next sibling, so
  // the walk climbs to A and returns B. After the last item it reaches kNoItem.
  for (ui::TreeItem at = item; at != ui::kNoItem; at = node(at)->parent) {
    const ui::TreeItem next = nextSibling(at);
    if (next != ui::kNoItem) return next;
  }
  return ui::kNoItem;
}
bool HeadlessTree::isExpanded(ui::TreeItem item) const {
  CallGuard g(*life_);
  const Node* n = g ? node(item) : nullptr;
  return n && n->expanded;
}
void HeadlessTree::setExpanded(ui::TreeItem item, bool expanded) {
  CallGuard g(*life_);
  if (!g) return;
  if (auto it = nodes_.find(item); it != nodes_.end()) it->second.expanded = expanded;
}
ui::TreeItem HeadlessTree::selection() const {
  CallGuard g(*life_);
  return g ? selection_ : ui::kNoItem;
}
void HeadlessTree::select(ui::TreeItem item) {
  {
    CallGuard g(*life_);
    if (!g || (item != ui::kNoItem && !node(item))) return;
    // A plain selection ends a multiple one, even when the item is already the main selection; in
    // that case no notification follows.
    alsoSelected_.clear();
    if (item == selection_) return;
    selection_ = item;
  }
  // Sent after the block has released this call's guard, so that the window's handler doesn't run
  // under a lock taken here. The new selection is already stored when the handler asks for it.
  notify(ui::TVN_SELCHANGED, 0);
}

// Removes an item with its whole branch, children first. It leaves selection_ alone, so
// deleteItem() must have moved that out of the branch before; the caller also holds the guard.
void HeadlessTree::erase(ui::TreeItem item) {
  const Node* n = node(item);
  if (!n) return;
  // Loops over a copy, since each recursive call removes its child from the very list being
  // walked.
  for (ui::TreeItem child : std::vector<ui::TreeItem>(n->children)) erase(child);
  // The item's own node goes last: its parent link is needed here, and its children needed it to
  // find their list of siblings.
  auto& s = siblingsOf(node(item)->parent);
  s.erase(std::remove(s.begin(), s.end(), item), s.end());
  std::erase(alsoSelected_, item);
  nodes_.erase(item);
}

void HeadlessTree::deleteItem(ui::TreeItem item) {
  CallGuard g(*life_);
  const Node* n = g ? node(item) : nullptr;
  if (!n) return;
  // A selection inside the deleted branch moves to the next sibling, else the previous one, else
  // the parent.
  bool inside = false;
  // Climbs from the selection to the top; meeting the item on the way means that the selection is
  // the item or lies below it.
  for (ui::TreeItem at = selection_; at != ui::kNoItem; at = node(at)->parent)
    if (at == item) inside = true;
  if (inside) {
    // This must come before erase(), which destroys the sibling list's entry and the node that n
    // points to. With roots A, B and C, deleting a selected B selects C, and deleting a selected C
    // selects B; deleting a lone root leaves kNoItem, its parent. No TVN_SELCHANGED is sent.
    const auto& s = siblingsOf(n->parent);
    auto it = std::find(s.begin(), s.end(), item);
    if (it + 1 != s.end())
      selection_ = *(it + 1);
    else if (it != s.begin())
      selection_ = *(it - 1);
    else
      selection_ = n->parent;
  }
  erase(item);
}

void HeadlessTree::deleteAll() {
  CallGuard g(*life_);
  if (!g) return;
  nodes_.clear();
  roots_.clear();
  selection_ = ui::kNoItem;
}

int HeadlessTree::count() const {
  CallGuard g(*life_);
  return g ? static_cast<int>(nodes_.size()) : 0;
}

void HeadlessTree::notify(int32_t code, int32_t key, bool control) {
  // The notification lives on this stack frame and travels as an address, so a handler must not
  // keep the pointer after it returns.
  ui::Notification n;
  n.from = this;
  n.code = code;
  n.key = key;
  n.control = control;
  parent_->send(ui::WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&n));
}

void HeadlessTree::pressKey(int virtualKey) { notify(ui::TVN_KEYDOWN, virtualKey); }
void HeadlessTree::pressCopy() { notify(ui::TVN_KEYDOWN, 'C', true); }

void HeadlessTree::selectAlso(ui::TreeItem item) {
  CallGuard g(*life_);
  if (!g || !node(item) || item == selection_) return;
  // The first item added to an empty selection becomes the main one; the rest go to alsoSelected_
  // once each. The main selection is never added there by this call, and no notification is sent.
  if (selection_ == ui::kNoItem)
    selection_ = item;
  else if (std::find(alsoSelected_.begin(), alsoSelected_.end(), item) == alsoSelected_.end())
    alsoSelected_.push_back(item);
}

std::vector<ui::TreeItem> HeadlessTree::selectedItems() const {
  CallGuard g(*life_);
  std::vector<ui::TreeItem> items;
  // Without a main selection the result is empty.
  if (!g || selection_ == ui::kNoItem) return items;
  // Display order: depth first, as the tree shows its items.
  std::vector<ui::TreeItem> stack(roots_.rbegin(), roots_.rend());
  // The roots and each item's children are pushed in reverse, so that the first comes off the
  // stack first. For roots A (children a1, a2) and B, the visiting order is A, a1, a2, B.
  // Collapsed branches are walked too.
  while (!stack.empty()) {
    const ui::TreeItem at = stack.back();
    stack.pop_back();
    if (at == selection_ ||
        std::find(alsoSelected_.begin(), alsoSelected_.end(), at) != alsoSelected_.end())
      items.push_back(at);
    if (const Node* n = node(at))
      stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
  }
  return items;
}

void HeadlessTree::rightClick(ui::TreeItem item) {
  {
    CallGuard g(*life_);
    if (!g) return;
    // A click on an item that is already selected keeps a multiple selection whole, so that a menu
    // can act on all of it. A click on no known item changes nothing but is still notified.
    if (node(item) && item != selection_ &&
        std::find(alsoSelected_.begin(), alsoSelected_.end(), item) == alsoSelected_.end()) {
      selection_ = item;
      alsoSelected_.clear();
    }
  }
  notify(ui::NM_RCLICK, 0);
}

void HeadlessTree::doubleClick(ui::TreeItem item) {
  {
    CallGuard g(*life_);
    if (!g) return;
    if (auto it = nodes_.find(item); it != nodes_.end()) {
      selection_ = item;
      // Only an item with children flips between open and closed. The selection moves without a
      // TVN_SELCHANGED; the handler gets just the NM_DBLCLK below.
      if (!it->second.children.empty()) it->second.expanded = !it->second.expanded;
    }
  }
  notify(ui::NM_DBLCLK, 0);
}

void HeadlessTree::pressReturn() { notify(ui::NM_RETURN, 0); }

std::string HeadlessTree::dump() const {
  CallGuard g(*life_);
  std::string out;
  if (!g) return out;
  // A lambda can't name itself, so it is passed to itself as `self` to recurse.
  auto walk = [&](auto& self, const std::vector<ui::TreeItem>& items, int depth) -> void {
    for (ui::TreeItem id : items) {
      const Node& n = nodes_.at(id);
      // Two spaces per level, then a star for a bold item: a bold child of a root named "x" gives
      // "  *x". Collapsed branches are included.
      out += std::string(static_cast<size_t>(depth) * 2, ' ') + (n.bold ? "*" : "") + n.text + "\n";
      self(self, n.children, depth + 1);
    }
  };
  walk(walk, roots_, 0);
  return out;
}

// ---- Rich text --------------------------------------------------------------------------------

void HeadlessRichText::setContent(const std::vector<ui::TextRun>& runs) {
  CallGuard g(*life_);
  if (!g) return;
  runs_ = runs;
  text_.clear();
  // text_ is the runs' texts joined; the caret and the line functions count in it, so it must be
  // rebuilt whenever the runs change.
  for (const auto& r : runs) text_ += r.text;
  first_ = 0;
  caret_ = 0;
  // Loading content isn't an edit: it clears the modified mark, works on a read-only control too,
  // and sends no notification.
  modified_ = false;
}
std::string HeadlessRichText::plainText() const {
  CallGuard g(*life_);
  return g ? text_ : std::string();
}
int HeadlessRichText::lineCount() const {
  // One more than the line breaks, so an empty text has one line and "a\n" has two. The result is
  // at least 1, which keeps the bounds in scrollLines() in order.
  return static_cast<int>(std::count(text_.begin(), text_.end(), '\n')) + 1;
}
int HeadlessRichText::firstVisibleLine() const {
  CallGuard g(*life_);
  return g ? first_ : 0;
}
void HeadlessRichText::scrollLines(int lines) {
  CallGuard g(*life_);
  if (g) first_ = std::clamp(first_ + lines, 0, lineCount() - 1);
}
int HeadlessRichText::caretPosition() const {
  CallGuard g(*life_);
  return g ? caret_ : 0;
}
void HeadlessRichText::setCaretPosition(int index) {
  {
    CallGuard g(*life_);
    if (!g) return;
    // A byte offset into text_; the text's size itself is allowed and means the end.
    caret_ = std::clamp(index, 0, static_cast<int>(text_.size()));
  }
  // Sent once the guard's block has ended, and even when the caret stayed where it was.
  notifyCaretMoved();
}
void HeadlessRichText::notifyCaretMoved() {
  ui::Notification n;
  n.from = this;
  n.code = ui::EN_SELCHANGE;
  parent_->send(ui::WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&n));
}
int HeadlessRichText::charFromPoint(int x, int y) const {
  CallGuard g(*life_);
  if (!g) return 0;
  // Lines are 16 units high and columns 8 wide, counted from the first visible line. A point above
  // the text counts as its first visible line, one below as the last line.
  const int line = std::min(first_ + std::max(y, 0) / 16, lineCount() - 1);
  size_t start = 0;
  // Each step goes to just after the next line break; the line number was limited above, so that
  // break exists.
  for (int i = 0; i < line; ++i) start = text_.find('\n', start) + 1;
  size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  const size_t column = static_cast<size_t>(std::max(x, 0) / 8);
  return static_cast<int>(start + std::min(column, end - start));
}
bool HeadlessRichText::isModified() const {
  CallGuard g(*life_);
  return g && modified_;
}
void HeadlessRichText::setModified(bool modified) {
  CallGuard g(*life_);
  if (g) modified_ = modified;
}
void HeadlessRichText::typeText(std::string_view text) {
  {
    CallGuard g(*life_);
    if (!g || readOnly_) return;
    // Typing "xy" into "abcd" with the caret at 2 gives "abxycd" and leaves the caret at 4, behind
    // the new text.
    text_.insert(static_cast<size_t>(caret_), text);
    caret_ += static_cast<int>(text.size());
    ui::TextRun run;
    run.text = text_;
    // The whole text becomes one run with default formatting, so content() matches text_ again,
    // but the formatting of the earlier runs is gone.
    runs_ = {run};
    modified_ = true;
  }
  notifyCaretMoved();
}
std::vector<ui::TextRun> HeadlessRichText::content() const {
  CallGuard g(*life_);
  return g ? runs_ : std::vector<ui::TextRun>{};
}
// Neither the caret nor the text changes; the point is only passed on to the parent.
void HeadlessRichText::rightClick(int x, int y) {
  ui::Notification n;
  n.from = this;
  n.code = ui::NM_RCLICK;
  n.x = x;
  n.y = y;
  parent_->send(ui::WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&n));
}

// ---- Status bar -------------------------------------------------------------------------------

void HeadlessStatusBar::setParts(const std::vector<int>& rightEdges) {
  CallGuard g(*life_);
  // An empty list is ignored, so the bar keeps the parts it has.
  if (!g || rightEdges.empty()) return;
  parts_ = rightEdges;
  // Parts that remain keep their texts, new ones start empty, and the texts of dropped parts are
  // lost. setText() and text() check their index against this size.
  texts_.resize(parts_.size());
}
void HeadlessStatusBar::setText(int part, std::string_view text) {
  CallGuard g(*life_);
  if (!g || part < 0 || part >= static_cast<int>(texts_.size())) return;
  texts_[static_cast<size_t>(part)] = text;
  life_->adapter->record("status " + life_->name + "[" + std::to_string(part) +
                         "]: " + std::string(text));
}
std::string HeadlessStatusBar::text(int part) const {
  CallGuard g(*life_);
  if (!g || part < 0 || part >= static_cast<int>(texts_.size())) return {};
  return texts_[static_cast<size_t>(part)];
}
std::vector<int> HeadlessStatusBar::parts() const {
  CallGuard g(*life_);
  return g ? parts_ : std::vector<int>{};
}

// ---- Script box -------------------------------------------------------------------------------

int HeadlessScriptBox::lineCount() const {
  return static_cast<int>(platform::SplitEditLines(*text_).size());
}
std::string HeadlessScriptBox::line(int index) const {
  // The lines aren't stored: each call splits the text that text_ points to, so a change made to
  // it elsewhere shows at once.
  const auto lines = platform::SplitEditLines(*text_);
  if (index < 0 || index >= static_cast<int>(lines.size())) return {};
  return lines[static_cast<size_t>(index)];
}
void HeadlessScriptBox::setText(std::string_view text) {
  // Keeps the first kDefaultScriptBoxLimit bytes at most and drops the rest without a sign to the
  // caller.
  text_->assign(text.substr(0, ui::kDefaultScriptBoxLimit));
}

// ---- Push button ------------------------------------------------------------------------------

std::string HeadlessPushButton::text() const {
  CallGuard g(*life_);
  return g ? text_ : std::string();
}
void HeadlessPushButton::setEnabled(bool enabled) {
  CallGuard g(*life_);
  if (g) enabled_ = enabled;
}
bool HeadlessPushButton::isEnabled() const {
  CallGuard g(*life_);
  return g && enabled_;
}
void HeadlessPushButton::click() {
  // isEnabled() is also false when the call may not act on the window, so a click on a destroyed
  // one sends nothing. Its guard is released before the command is sent.
  if (!isEnabled()) return;
  parent_->send(ui::WM_COMMAND, ui::MakeCommand(static_cast<uint16_t>(id_), ui::BN_CLICKED));
}

void HeadlessRichText::setReadOnly(bool readOnly) {
  CallGuard g(*life_);
  // Holds back typeText() only; setContent() and setCaretPosition() still work.
  if (g) readOnly_ = readOnly;
}
bool HeadlessRichText::isReadOnly() const {
  CallGuard g(*life_);
  return g && readOnly_;
}

}  // namespace lyr::headless
