// The directory walk: listings read whole, visited depth first, loops ended by identity.
#include "platform/dir_walk.h"

#include <algorithm>
#include <cstring>

namespace lyr::platform {

namespace {

// Walks a directory tree depth first, reporting each entry to a visitor that can skip a directory
// or quit. walk() resets the shared buffers, then walkCurrent() recurses, using path_, names_ and
// parents_ as stacks. Each level must leave them as it found them, because its caller goes on
// reading its own part.
constexpr char kDirectoryMark = 'd';
constexpr char kFileMark = 'f';
constexpr char kRegularMark = 'r';  // a file the listing says is regular

bool IsDots(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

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
  // parents_ holds just the directories open above this one, so a link back to an ancestor ends
  // here, while two sibling links to one directory are both walked.
  if (known && std::find(parents_.begin(), parents_.end(), self) != parents_.end())
    return WalkStep::Continue;

  const size_t first = names_.size();
  {
    // This scope closes the listing before the descent, so deep trees do not hold one descriptor
    // per level.
    DirListing listing(path_);
    if (!listing.ok())
      return visitor.unlistable(path_, listing.error()) == WalkStep::Quit ? WalkStep::Quit
                                                                          : WalkStep::Continue;
    DirEntry entry;
    while (listing.next(entry)) {
      // A directory "src" is stored as "dsrc" plus a NUL, five bytes; from offset 0 the loop below
      // steps to 5.
      names_.push_back(entry.isDirectory ? kDirectoryMark
                       : entry.isRegular ? kRegularMark
                                         : kFileMark);
      names_.append(entry.name);
      names_.push_back('\0');
    }
  }
  const size_t last = names_.size();
  if (known) parents_.push_back(self);

  const size_t pathLength = path_.size();
  WalkStep result = WalkStep::Continue;
  for (size_t at = first; at < last;) {
    const bool isDirectory = names_[at] == kDirectoryMark;
    const bool isRegular = names_[at] == kRegularMark;
    const size_t nameAt = at + 1;
    const size_t nameLength = std::strlen(names_.c_str() + nameAt);
    at = nameAt + nameLength + 1;
    const std::string_view name(names_.c_str() + nameAt, nameLength);
    const WalkStep step = visitor.visit(WalkEntry{path_, name, isDirectory, isRegular});
    if (step == WalkStep::Quit) {
      result = WalkStep::Quit;
      break;
    }
    if (step == WalkStep::Skip || !isDirectory || IsDots(name)) continue;
    path_.append(name);
    path_ += '/';
    // The recursion may reallocate names_, so `name` must not be used after this call; offsets
    // stay valid.
    const WalkStep inner = walkCurrent(visitor);
    path_.resize(pathLength);
    if (inner == WalkStep::Quit) {
      result = WalkStep::Quit;
      break;
    }
  }
  // Quit also comes through here, by break, so the stacks are unwound on that path too.
  if (known) parents_.pop_back();
  names_.resize(first);
  return result;
}

WalkStep WalkDirectory(std::string_view directory, WalkVisitor& visitor) {
  DirWalker walker;
  return walker.walk(directory, visitor);
}

}  // namespace lyr::platform
