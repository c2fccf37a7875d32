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
  // A link to a directory that the walk also enters where it lies is entered when the walk comes
  // to it first, and the directory is then walked under the link's path (and not again where it
  // lies); without it such a link is left to the walk.
  bool enterLinksToWalked = false;
  // A file is taken once, under the first path the walk comes to it by: later links to it, and
  // its path through a link to a directory the walk does not enter where it lies, are
  // kReachedBefore. Without it each such path is taken (or left) on its own.
  bool takeOnce = false;
};

// What becomes of a directory entry ("." and ".." are never entered and never asked about).
enum class DirectoryChoice {
  kEnter,         // walked now, unless a directory with its identity was walked before
  kPassOver,      // not entered: no recursion, or a name beginning with '.'
  kLinkToWalked,  // a link to a directory the walk enters where it lies: not entered here
                  // (unless enterLinksToWalked)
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
  // takeOnce: a file the walk came to before under another path (taken, or left as a link out):
  // not again; `target` tells it
  kReachedBefore,
};

// The selection of one walk of the tree below `base`, depth first. Inside the base directory means
// at or below the real path of `base` (links resolved): a link leaving it is not followed unless
// the rules say so; a link to a directory or a file that the walk comes to where it lies is left
// to the walk, so that each is walked (or taken) under its own path, whatever the listing order
// (a directory's link is entered instead with enterLinksToWalked, when it comes first); and a
// directory reached twice through other links is walked once. Not shared between threads,
// except mayEnter(), which any thread may call while the selection exists.
class Selection {
 public:
  Selection(std::string_view base, SelectionRules rules);

  const SelectionRules& rules() const { return rules_; }
  // Backups turned on or off during a walk, for the files that come after.
  void setBackups(bool on) { rules_.backups = on; }

  // Whether a directory named `name` may be entered, from its name alone: what a walk that lists
  // ahead may guess without looking at the file system.
  bool mayEnter(std::string_view name) const;
  // A directory entry of the walk (entry.isDirectory; not "." nor "..").
  DirectoryChoice directory(const platform::WalkEntry& entry);
  // The walk is about to walk a directory (WalkVisitor::entering): true the first time a
  // directory with this identity comes, false when it was walked before (reached again through
  // a link). The base directory is the first.
  bool firstVisit(const platform::DirIdentity& identity);
  // A file entry of the walk (not entry.isDirectory). `target` receives the real path of a
  // link's file for the four link choices, and of the file for kReachedBefore; it is left alone
  // otherwise.
  FileChoice file(const platform::WalkEntry& entry, std::string& target);

  // Whether the file at the real path `real` is taken by the walk where it lies (it is inside
  // the base directory, its directories are entered and its name is taken); with
  // enterLinksToWalked, perhaps under the path of a link to one of its directories.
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

  // takeOnce: whether the file at the real path `real` was come to before (and now it has).
  bool cameBefore(const std::string& real) { return !reached_.insert(real).second; }
  // takeOnce: the real path of the file `entry` when it lies below linkedDir_ (empty otherwise).
  std::string realBelowLink(const platform::WalkEntry& entry);

  SelectionRules rules_;
  std::string realBase_;                            // empty when the base has no real path
  std::set<std::pair<uint64_t, uint64_t>> walked_;  // the identities of the directories walked
  // takeOnce: the files come to through links to them or to their directories, by real path;
  std::set<std::string> reached_;
  // the outermost directory the walk is in that it entered through a link to a directory it
  // does not enter where it lies (ending with '/'; empty: none), and the real path of the last
  // directory below it whose files came.
  std::string linkedDir_, listedDir_, realListedDir_;
};

}  // namespace lyr::select
