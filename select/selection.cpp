// The selection of a walk: directories entered, files taken, links inside and outside the tree.
#include "select/selection.h"

#include "lyrkit/lyrkit.h"
#include "platform/file_output.h"
#include "platform/paths.h"

namespace lyr::select {

namespace {

constexpr std::string_view kBackupSuffix = ".bak";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

Selection::Selection(std::string_view base, SelectionRules rules) : rules_(std::move(rules)) {
  if (!platform::RealPath(platform::WithSeparator(std::string(base)), realBase_)) realBase_.clear();
}

bool Selection::mayEnter(std::string_view name) const {
  return rules_.recurse && !name.empty() && name[0] != '.';
}

DirectoryChoice Selection::directory(const platform::WalkEntry& entry) const {
  if (!mayEnter(entry.name)) return DirectoryChoice::kPassOver;
  // Without the base's real path nothing can be told to leave it.
  if (!entry.isLink || realBase_.empty()) return DirectoryChoice::kEnter;
  // A link whose real path can't be told may lead anywhere.
  std::string real;
  if (!platform::RealPath(std::string(entry.directory).append(entry.name), real) || !inside(real))
    return rules_.enterLinksOut ? DirectoryChoice::kEnter : DirectoryChoice::kLinkLeaves;
  return reachesDirectory(real) ? DirectoryChoice::kLinkToWalked : DirectoryChoice::kEnter;
}

bool Selection::firstVisit(const platform::DirIdentity& identity) {
  return walked_.insert({identity.device, identity.inode}).second;
}

FileChoice Selection::nameChoice(std::string_view name) const {
  if (platform::IsTemporaryName(name)) return FileChoice::kTemporary;
  // The name is NUL-terminated (a walk's entry, or a copy).
  if (DoesStrMatchMask(name.data(), rules_.fileMask.c_str(), 1) == 0 ||
      DoesStrMatchMask(name.data(), rules_.excludeMask.c_str(), 1) != 0)
    return FileChoice::kNotSelected;
  if (rules_.backups && EndsWith(name, kBackupSuffix)) return FileChoice::kBackup;
  return FileChoice::kTake;
}

bool Selection::takesName(std::string_view name) const {
  return nameChoice(std::string(name)) == FileChoice::kTake;
}

FileChoice Selection::file(const platform::WalkEntry& entry, std::string& target) const {
  const FileChoice byName = nameChoice(entry.name);
  if (byName != FileChoice::kTake || !entry.isLink) return byName;
  std::string real;
  if (!platform::RealPath(std::string(entry.directory).append(entry.name), real) ||
      !platform::IsRegularFile(real))
    return FileChoice::kTake;
  if (inside(real)) {
    const bool walked = reaches(real);
    target = std::move(real);
    return walked ? FileChoice::kLinkToTaken : FileChoice::kLinkInside;
  }
  target = std::move(real);
  return rules_.takeLinksOut ? FileChoice::kLinkOut : FileChoice::kLinkLeaves;
}

bool Selection::inside(std::string_view real) const {
  if (realBase_.empty()) return false;
  if (realBase_ == "/") return !real.empty() && real[0] == '/';
  return real.size() >= realBase_.size() && real.compare(0, realBase_.size(), realBase_) == 0 &&
         (real.size() == realBase_.size() || real[realBase_.size()] == '/');
}

bool Selection::below(std::string_view real, std::string_view& rest) const {
  if (!inside(real)) return false;
  rest = real.size() <= realBase_.size() ? std::string_view()
                                         : real.substr(realBase_ == "/" ? 1 : realBase_.size() + 1);
  return true;
}

bool Selection::reachesDirectory(std::string_view real) const {
  std::string_view rest;
  if (!below(real, rest)) return false;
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
  return reachesDirectory(real.substr(0, slash == 0 ? 1 : slash)) &&
         takesName(real.substr(slash + 1));
}

}  // namespace lyr::select
