// The in-memory results tree and the sink that fills it.
#include "search/results_model.h"

#include <algorithm>
#include <cstring>

#include "platform/item_order.h"

namespace lyr::search {

// Keeps the items in one vector, where a handle is the index plus one, and links children through
// handles instead of pointers, so the links survive when the vector grows. The sink turns a run's
// events into items: fileFound opens a root item, the match events add children under it, and
// fileEnded replaces its text and closes it. The walk then reads the roots in order with the
// children of expanded ones, and WriteModelText prints them after the caption and status.
const ResultsModel::Node* ResultsModel::node(ItemId item) const {
  // With three nodes, handle 3 is nodes_[2] and handle 4 is unknown.
  if (item == kNoItem || item > nodes_.size()) return nullptr;
  const Node& n = nodes_[item - 1];
  return n.live ? &n : nullptr;
}

ResultsModel::Node* ResultsModel::node(ItemId item) {
  return const_cast<Node*>(static_cast<const ResultsModel*>(this)->node(item));
}

const char* ResultsModel::store(std::string_view text) {
  if (text.empty()) return "";
  // A text is never split: when the rest of the block is too small it stays unused, and a text
  // above 1 MiB gets a block of exactly its size.
  if (blocks_.empty() || blockSize_ - blockUsed_ < text.size()) {
    blockSize_ = std::max<size_t>(1 << 20, text.size());
    blocks_.emplace_back(new char[blockSize_]);
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, text.data(), text.size());
  blockUsed_ += text.size();
  return at;
}

ItemId ResultsModel::add(ItemId parent, std::string_view text, bool hasChildren) {
  if (parent != kNoItem && !node(parent)) return kNoItem;
  Node fresh;
  fresh.text = store(text);
  fresh.length = static_cast<uint32_t>(text.size());
  fresh.parent = parent;
  fresh.hasChildren = hasChildren;
  fresh.live = true;
  nodes_.push_back(fresh);
  const ItemId id = nodes_.size();
  if (parent == kNoItem) {
    // Compares with the texts the roots have now, so a file already ended takes part with its end
    // text.
    const size_t at = platform::SortedInsertIndex(
        roots_.size(), [this](size_t i) { return this->text(roots_[i]); }, text);
    roots_.insert(roots_.begin() + static_cast<ptrdiff_t>(at), id);
  } else {
    // These references are taken after push_back, which may have moved the nodes.
    Node& p = *node(parent);
    Node& n = nodes_[id - 1];
    n.prev = p.lastChild;
    if (p.lastChild != kNoItem)
      nodes_[p.lastChild - 1].next = id;
    else
      p.firstChild = id;
    p.lastChild = id;
  }
  return id;
}

// A root item keeps its place, as roots_ is not sorted again, and the old bytes stay in their
// block until the model is destroyed.
void ResultsModel::setText(ItemId item, std::string_view text) {
  if (Node* n = node(item)) {
    const char* stored = store(text);
    n = node(item);
    n->text = stored;
    n->length = static_cast<uint32_t>(text.size());
  }
}

void ResultsModel::removeChildren(Node& n) {
  for (ItemId c = n.firstChild; c != kNoItem;) {
    Node& child = nodes_[c - 1];
    const ItemId next = child.next;
    removeChildren(child);
    // The node stays in nodes_ as a dead entry, which keeps later handles from repeating this one.
    child.live = false;
    c = next;
  }
  n.firstChild = n.lastChild = kNoItem;
}

void ResultsModel::remove(ItemId item) {
  Node* n = node(item);
  if (!n) return;
  removeChildren(*n);
  if (n->parent == kNoItem) {
    roots_.erase(std::find(roots_.begin(), roots_.end(), item));
  } else {
    Node& p = nodes_[n->parent - 1];
    // With siblings 2, 3, 4, removing 3 sets next of 2 to 4 and prev of 4 to 2; removing 4 instead
    // makes 3 the last child.
    if (n->prev != kNoItem)
      nodes_[n->prev - 1].next = n->next;
    else
      p.firstChild = n->next;
    if (n->next != kNoItem)
      nodes_[n->next - 1].prev = n->prev;
    else
      p.lastChild = n->prev;
  }
  n->live = false;
}

bool ResultsModel::contains(ItemId item) const { return node(item) != nullptr; }

std::string_view ResultsModel::text(ItemId item) const {
  const Node* n = node(item);
  return n ? std::string_view(n->text, n->length) : std::string_view();
}

ItemId ResultsModel::parent(ItemId item) const {
  const Node* n = node(item);
  return n ? n->parent : kNoItem;
}

// Tells the flag given to add(), not whether a child exists now.
bool ResultsModel::hasChildren(ItemId item) const {
  const Node* n = node(item);
  return n && n->hasChildren;
}

bool ResultsModel::expanded(ItemId item) const {
  const Node* n = node(item);
  return n && n->expanded;
}

void ResultsModel::setExpanded(ItemId item, bool expanded) {
  if (Node* n = node(item)) n->expanded = expanded;
}

bool ResultsModel::bold(ItemId item) const {
  const Node* n = node(item);
  return n && n->bold;
}

void ResultsModel::setBold(ItemId item, bool bold) {
  if (Node* n = node(item)) n->bold = bold;
}

ItemId ResultsModel::firstChild(ItemId item) const {
  const Node* n = node(item);
  return n ? n->firstChild : kNoItem;
}

ItemId ResultsModel::nextSibling(ItemId item) const {
  const Node* n = node(item);
  if (!n) return kNoItem;
  if (n->parent != kNoItem) return n->next;
  // Roots have no sibling links, so this scan grows with their number.
  const auto it = std::find(roots_.begin(), roots_.end(), item);
  return (it == roots_.end() || it + 1 == roots_.end()) ? kNoItem : *(it + 1);
}

ItemId ResultsModel::nextVisible(ItemId item) const {
  const Node* n = node(item);
  if (!n) return kNoItem;
  if (n->expanded && n->firstChild != kNoItem) return n->firstChild;
  // Climbs until a level has a next sibling: with root 1 expanded over 2 and 3, followed by root
  // 4, the order is 1, 2, 3, 4.
  for (ItemId at = item; at != kNoItem; at = parent(at)) {
    const ItemId next = nextSibling(at);
    if (next != kNoItem) return next;
  }
  return kNoItem;
}

bool ModelSink::fileFound(std::string_view path) {
  file_ = model_.add(kNoItem, ItemTexts::file(path), true);
  model_.setExpanded(file_, true);
  return file_ != kNoItem;
}

bool ModelSink::lineMatched(int32_t number, std::string_view text) {
  // Needs an open file item: with file_ at kNoItem the line would become a root.
  return model_.add(file_, texts_.line(number, text), false) != kNoItem;
}

bool ModelSink::offsetMatched(uint64_t offset) {
  return model_.add(file_, texts_.offset(offset), false) != kNoItem;
}

bool ModelSink::fileEnded(std::string_view path, int32_t count, MatchUnit unit) {
  model_.setText(file_, texts_.fileEnd(path, count, unit));
  file_ = kNoItem;
  return true;
}

void ModelSink::runStarted(const SearchQuery& query) {
  query_ = query;
  char text[kTextBufferSize];
  caption_ = FormatSearchHeader(query, text, sizeof text);
}

void ModelSink::runEnded(RunEnd end, const SearchCounts& counts) {
  char text[kTextBufferSize];
  status_ = FormatRunEndText(query_, end, counts, "", text, sizeof text);
}

// Goes two levels deep; children of a child are not visited.
bool ModelWalk::next(std::string_view& text, bool& hasParent) {
  if (child_ != kNoItem) {
    text = model_.text(child_);
    hasParent = true;
    child_ = model_.nextSibling(child_);
    return true;
  }
  if (root_ >= model_.rootCount()) return false;
  const ItemId root = model_.root(root_++);
  text = model_.text(root);
  hasParent = false;
  child_ = model_.expanded(root) ? model_.firstChild(root) : kNoItem;
  return true;
}

// Call it after runEnded, since the status is empty until then.
bool WriteModelText(std::FILE* out, const ModelSink& sink) {
  ModelWalk walk(sink.model());
  return WriteResultsText(out, sink.caption(), sink.status(), walk);
}

}  // namespace lyr::search
