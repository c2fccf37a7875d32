// The selection of a walk: which directories of a tree are entered and which of its files are
// taken, the one rule of the search, the replace run and the estimate of a run.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dir_list.h"
#include "platform/dir_walk.h"

namespace lyr::select {

// What a walk selects. Masks are mask lists as DoesStrMatchMask reads them, names compared
// without regard to case.
struct SelectionRules {
  std::string fileMask;     // a file's name must match one of them (empty: every file does)
  std::string excludeMask;  // and none of these (empty: every file is left out)
  bool recurse = false;     // subdirectories are entered, except those whose names begin with '.'
  bool enterLinksOut = false;  // links to directories outside the base directory are entered
  bool takeLinksOut = false;   // links to files outside the base directory are taken
  bool backups = false;        // NAME.bak files are backups, never inputs
};

// What becomes of a directory entry ("." and ".." are never entered and never asked about).
enum class DirectoryChoice {
  kEnter,         // walked now, unless a directory with its identity was walked before
  kPassOver,      // not entered: no recursion, or a name beginning with '.'
  kLinkToWalked,  // a link to a directory the walk enters where it lies: not entered here
  kLinkLeaves,    // a link to a directory outside the base directory, not entered
};

// What becomes of a file entry.
enum class FileChoice {
  kTake,         // an input, under its own path (a link whose target can't be told, or is no
                 // regular file, too: reading it says why it can't be searched or rewritten)
  kNotSelected,  // the masks leave it out
  kTemporary,    // a temporary of ours (platform::IsTemporaryName): never an input
  kBackup,       // NAME.bak while backups are on: never an input
  kLinkToTaken,  // a link to a file the walk takes where it lies: not an input; `target` tells it
  kLinkInside,   // a link to a regular file inside the base directory that the walk does not
                 // take where it lies: taken; `target` tells it
  kLinkOut,      // a link to a regular file outside, taken (takeLinksOut); `target` tells it
  kLinkLeaves,   // a link to a regular file outside, not taken; `target` tells it
};

// The selection of one walk of the tree below `base`. Inside the base directory means at or
// below the real path of `base` (links resolved): a link leaving it is not followed unless the
// rules say so; a link to a directory or a file that the walk comes to where it lies is left to
// the walk, so that each is walked (or taken) under its own path, whatever the listing order;
// and a directory reached twice through other links is walked once. Not shared between threads,
// except mayEnter(), which any thread may call while the selection exists.
class Selection {
 public:
  Selection(std::string_view base, SelectionRules rules);

  const SelectionRules& rules() const { return rules_; }

  // Whether a directory named `name` may be entered, from its name alone: what a walk that lists
  // ahead may guess without looking at the file system.
  bool mayEnter(std::string_view name) const;
  // A directory entry of the walk (entry.isDirectory; not "." nor "..").
  DirectoryChoice directory(const platform::WalkEntry& entry) const;
  // The walk is about to walk a directory (WalkVisitor::entering): true the first time a
  // directory with this identity comes, false when it was walked before (reached again through
  // a link). The base directory is the first.
  bool firstVisit(const platform::DirIdentity& identity);
  // A file entry of the walk (not entry.isDirectory). `target` receives the real path of a
  // link's file for the four link choices and is left alone otherwise.
  FileChoice file(const platform::WalkEntry& entry, std::string& target) const;

  // Whether the file at the real path `real` is taken by the walk where it lies (it is inside
  // the base directory, its directories are entered and its name is taken).
  bool reaches(std::string_view real) const;
  // Whether the walk enters the directory at the real path `real` where it lies (it is the base
  // directory, or each directory from the base down to it is entered).
  bool reachesDirectory(std::string_view real) const;
  // Whether the real path `real` is the base directory or lies below it.
  bool inside(std::string_view real) const;
  // Whether a name passes the masks, the temporaries and the backups: what file() says of a
  // file that is no link.
  bool takesName(std::string_view name) const;

 private:
  FileChoice nameChoice(std::string_view name) const;
  // The part of the real path `real` below the base directory ("" for the base itself); false
  // when it does not lie inside.
  bool below(std::string_view real, std::string_view& rest) const;

  SelectionRules rules_;
  std::string realBase_;                            // empty when the base has no real path
  std::set<std::pair<uint64_t, uint64_t>> walked_;  // the identities of the directories walked
};

}  // namespace lyr::select
