// The directory walk: every entry of a tree, depth first in the platform's listing order, steered
// by a visitor, with the check that ends link loops.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dir_list.h"

namespace lyr::platform {

// What the visitor of an entry tells the walk.
enum class WalkStep {
  Continue,  // go on; an entry that is a directory is walked now, before the next entry
  Skip,      // go on without walking this directory (for a file the same as Continue)
  Quit,      // end the whole walk at once
};

// One entry of a listed directory. Both texts are NUL-terminated and valid during the visit only.
struct WalkEntry {
  std::string_view directory;  // the listed directory, ending with '/'
  std::string_view name;       // the entry's name; "." and ".." are entries too
  bool isDirectory = false;    // a link to a directory counts as a directory
  bool isRegular = false;      // the listing says it is a regular file (false: not known)
  bool isLink = false;         // a symbolic link (to a directory when isDirectory)
};

// An entry's kind (directory, regular, link) in one byte that is never NUL, for walks that keep
// their listings as text; KindOf() gives it back.
char KindMark(const DirEntry& entry);
void KindOf(char mark, WalkEntry& entry);

// Receives the entries of a walk; only visit() must be written.
class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  virtual WalkStep visit(const WalkEntry& entry) = 0;
  // A directory that could not be listed (the first one, or one the visitor went on into): its
  // path (ending with '/') and why. Continue goes on after its entry; Quit ends the walk. The
  // default goes on.
  virtual WalkStep unlistable(std::string_view /*directory*/, std::error_code /*reason*/) {
    return WalkStep::Continue;
  }
  // A directory about to be listed and walked (the first one too), once the walk knows what it
  // is: its path (ending with '/') and identity. Skip: it is not walked and nothing more is heard
  // of it; Quit ends the walk. Not asked for a directory whose identity can't be told, nor for
  // one the loop check ends. The default goes on.
  virtual WalkStep entering(std::string_view /*directory*/, const DirIdentity& /*identity*/) {
    return WalkStep::Continue;
  }
};

// Walks directory trees. One walker walks one tree at a time; it keeps its storage from one walk
// to the next, so a walk allocates only where a tree is deeper or wider than any before.
class DirWalker {
 public:
  // Walks `directory` (a final '/' is added when it has none). Each directory is listed whole
  // first, so entries made while it is visited are not seen; then each entry is visited in the
  // listing order, and a directory the visitor continues into is walked at once (depth first).
  // "." and ".." are visited but never walked. A directory that is the same (device and inode)
  // as one on the current path — reached again through a link — is not walked again, and the
  // visitor hears nothing of it: a loop ends at once, while a directory reached by two paths
  // that are not nested is walked each time (unless the visitor's entering() skips it). Returns
  // Quit when the visitor quit, else Continue.
  WalkStep walk(std::string_view directory, WalkVisitor& visitor);

 private:
  WalkStep walkCurrent(WalkVisitor& visitor);

  std::string path_;                  // the directory being walked, ending with '/'
  std::string names_;                 // the listings on the current path, one after the other
  std::vector<DirIdentity> parents_;  // the identity of each directory on the current path
};

// Walks `directory` with a walker of its own (see DirWalker::walk).
WalkStep WalkDirectory(std::string_view directory, WalkVisitor& visitor);

}  // namespace lyr::platform
