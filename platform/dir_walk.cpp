// The directory walk: listings read whole, visited depth first, loops ended by identity.
#include "platform/dir_walk.h"

#include <algorithm>
#include <cstring>

namespace lyr::platform {

namespace {

bool IsDots(std::string_view name) { return name == "." || name == ".."; }

constexpr char kDirectoryBit = 1, kRegularBit = 2, kLinkBit = 4, kMarkBase = '@';

}  // namespace

char KindMark(const DirEntry& entry) {
  return static_cast<char>(kMarkBase | (entry.isDirectory ? kDirectoryBit : 0) |
                           (entry.isRegular ? kRegularBit : 0) | (entry.isLink ? kLinkBit : 0));
}

void KindOf(char mark, WalkEntry& entry) {
  entry.isDirectory = (mark & kDirectoryBit) != 0;
  entry.isRegular = (mark & kRegularBit) != 0;
  entry.isLink = (mark & kLinkBit) != 0;
}

WalkStep DirWalker::walk(std::string_view directory, WalkVisitor& visitor) {
  path_.assign(directory);
  if (path_.empty() || path_.back() != '/') path_ += '/';
  names_.clear();
  parents_.clear();
  return walkCurrent(visitor);
}

WalkStep DirWalker::walkCurrent(WalkVisitor& visitor) {
  DirIdentity self;
  const bool known = IdentifyDirectory(path_, self);
  if (known && std::find(parents_.begin(), parents_.end(), self) != parents_.end())
    return WalkStep::Continue;
  if (known) {
    const WalkStep step = visitor.entering(path_, self);
    if (step != WalkStep::Continue) return step == WalkStep::Quit ? step : WalkStep::Continue;
  }

  const size_t first = names_.size();
  {
    DirListing listing(path_);
    if (!listing.ok())
      return visitor.unlistable(path_, listing.error()) == WalkStep::Quit ? WalkStep::Quit
                                                                          : WalkStep::Continue;
    DirEntry entry;
    while (listing.next(entry)) {
      names_.push_back(KindMark(entry));
      names_.append(entry.name);
      names_.push_back('\0');
    }
  }
  const size_t last = names_.size();
  if (known) parents_.push_back(self);

  const size_t pathLength = path_.size();
  WalkStep result = WalkStep::Continue;
  for (size_t at = first; at < last;) {
    WalkEntry entry;
    KindOf(names_[at], entry);
    const size_t nameAt = at + 1;
    const size_t nameLength = std::strlen(names_.c_str() + nameAt);
    at = nameAt + nameLength + 1;
    const std::string_view name(names_.c_str() + nameAt, nameLength);
    entry.directory = path_;
    entry.name = name;
    const WalkStep step = visitor.visit(entry);
    if (step == WalkStep::Quit) {
      result = WalkStep::Quit;
      break;
    }
    if (step == WalkStep::Skip || !entry.isDirectory || IsDots(name)) continue;
    path_.append(name);
    path_ += '/';
    const WalkStep inner = walkCurrent(visitor);
    path_.resize(pathLength);
    if (inner == WalkStep::Quit) {
      result = WalkStep::Quit;
      break;
    }
  }
  if (known) parents_.pop_back();
  names_.resize(first);
  return result;
}

WalkStep WalkDirectory(std::string_view directory, WalkVisitor& visitor) {
  DirWalker walker;
  return walker.walk(directory, visitor);
}

}  // namespace lyr::platform
