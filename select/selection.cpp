// The selection of a walk: directories entered, files taken, links inside and outside the tree.
#include "select/selection.h"

#include "lyrkit/lyrkit.h"
#include "platform/file_output.h"
#include "platform/paths.h"

namespace lyr::select {

namespace {

constexpr std::string_view kBackupSuffix = ".bak";

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// `end`.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

Selection::Selection(std::string_view base, SelectionRules rules) : rules_(std::move(rules)) {
  // A base that can't be resolved leaves realBase_ empty; inside() is then false for every path,
  // so links to regular files count as leading out.
  if (!platform::RealPath(platform::WithSeparator(std::string(base)), realBase_)) realBase_.clear();
}

bool Selection::mayEnter(std::string_view name) const {
  return rules_.recurse && !name.empty() && name[0] != '.';
}

DirectoryChoice Selection::directory(const platform::WalkEntry& entry) {
  if (!mayEnter(entry.name)) return DirectoryChoice::kPassOver;
  // Without the base's real path nothing can be told to leave it.
  if (!entry.isLink || realBase_.empty()) return DirectoryChoice::kEnter;
  // A link whose real path can't be told may lead anywhere.
  std::string real;
  // `real` is used further down only when `in` holds, so a failed lookup is handled like a target
  // outside the base.
  const bool in =
      platform::RealPath(std::string(entry.directory).append(entry.name), real) && inside(real);
  if (!in && !rules_.enterLinksOut) return DirectoryChoice::kLinkLeaves;
  const bool walked = in && reachesDirectory(real);
  if (walked && !rules_.enterLinksToWalked) return DirectoryChoice::kLinkToWalked;
  // The files of a directory the walk enters only through links may be reached by links to
  // files too; the outermost such directory is noted while the walk is in it.
  if (rules_.takeOnce && !walked &&
      (linkedDir_.empty() || !entry.directory.starts_with(linkedDir_)))
    linkedDir_.assign(entry.directory).append(entry.name).push_back('/');
  return DirectoryChoice::kEnter;
}

bool Selection::firstVisit(const platform::DirIdentity& identity) {
  // Device and inode are compared together, since inode numbers repeat across devices.
  return walked_.insert({identity.device, identity.inode}).second;
}

FileChoice Selection::nameChoice(std::string_view name) const {
  // The order decides the answer: a .bak file that the masks leave out is kNotSelected, not
  // kBackup.
  if (platform::IsTemporaryName(name)) return FileChoice::kTemporary;
  // The name is NUL-terminated (a walk's entry, or a copy).
  if (DoesStrMatchMask(name.data(), rules_.fileMask.c_str(), 1) == 0 ||
      DoesStrMatchMask(name.data(), rules_.excludeMask.c_str(), 1) != 0)
    return FileChoice::kNotSelected;
  if (rules_.backups && EndsWith(name, kBackupSuffix)) return FileChoice::kBackup;
  return FileChoice::kTake;
}

bool Selection::takesName(std::string_view name) const {
  // The copy supplies the terminating NUL that a view need not have.
  return nameChoice(std::string(name)) == FileChoice::kTake;
}

std::string Selection::realBelowLink(const platform::WalkEntry& entry) {
  if (linkedDir_.empty()) return {};
  if (!entry.directory.starts_with(linkedDir_)) {  // the walk has left it
    linkedDir_.clear();
    return {};
  }
  // The real path is looked up again only when the directory changes; a failed lookup is
  // remembered too, as an empty path.
  if (entry.directory != listedDir_) {
    listedDir_.assign(entry.directory);
    if (!platform::RealPath(listedDir_, realListedDir_)) realListedDir_.clear();
  }
  if (realListedDir_.empty()) return {};
  std::string real = realListedDir_;
  if (real != "/") real += '/';
  // Appending the name gives the file's real path only because file() asks for entries that are
  // not links.
  return real.append(entry.name);
}

FileChoice Selection::file(const platform::WalkEntry& entry, std::string& target) {
  const FileChoice byName = nameChoice(entry.name);
  if (byName != FileChoice::kTake) return byName;
  if (!entry.isLink) {
    if (!rules_.takeOnce) return byName;
    std::string real = realBelowLink(entry);
    // cameBefore() records as it tests, so it must run once per file, and only after the name has
    // passed.
    if (real.empty() || !cameBefore(real)) return byName;
    target = std::move(real);
    return FileChoice::kReachedBefore;
  }
  std::string real;
  if (!platform::RealPath(std::string(entry.directory).append(entry.name), real) ||
      !platform::IsRegularFile(real))
    return FileChoice::kTake;
  FileChoice choice;
  if (inside(real))
    choice = reaches(real) ? FileChoice::kLinkToTaken : FileChoice::kLinkInside;
  else
    choice = rules_.takeLinksOut ? FileChoice::kLinkOut : FileChoice::kLinkLeaves;
  // A kLinkToTaken target is not recorded, or the file could be refused later under its own path.
  if (rules_.takeOnce && choice != FileChoice::kLinkToTaken && cameBefore(real))
    choice = FileChoice::kReachedBefore;
  target = std::move(real);
  return choice;
}

bool Selection::inside(std::string_view real) const {
  if (realBase_.empty()) return false;
  if (realBase_ == "/") return !real.empty() && real[0] == '/';
  // The byte after the prefix must end a path component: with base "/a/b", "/a/b/c" is inside and
  // "/a/bc" is not.
  return real.size() >= realBase_.size() && real.compare(0, realBase_.size(), realBase_) == 0 &&
         (real.size() == realBase_.size() || real[realBase_.size()] == '/');
}

bool Selection::below(std::string_view real, std::string_view& rest) const {
  if (!inside(real)) return false;
  // `rest` is a view into `real` and lives no longer than its text. Base "/a/b" and real
  // "/a/b/c/d" give "c/d"; base "/" drops just the first byte.
  rest = real.size() <= realBase_.size() ? std::string_view()
                                         : real.substr(realBase_ == "/" ? 1 : realBase_.size() + 1);
  return true;
}

bool Selection::reachesDirectory(std::string_view real) const {
  std::string_view rest;
  if (!below(real, rest)) return false;
  // An empty rest, the base itself, skips the loop and is reached even without recursion.
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    if (!mayEnter(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

bool Selection::reaches(std::string_view real) const {
  std::string_view rest;
  if (!below(real, rest) || rest.empty()) return false;
  const size_t slash = real.rfind('/');
  // For a file directly under the root, such as "/x", the slash is at 0 and one byte is kept, so
  // the parent is "/" and not an empty path.
  return reachesDirectory(real.substr(0, slash == 0 ? 1 : slash)) &&
         takesName(real.substr(slash + 1));
}

}  // namespace lyr::select
