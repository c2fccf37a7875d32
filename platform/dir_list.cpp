// Directory listing: the POSIX implementation.
#include "platform/dir_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/paths.h"

namespace lyr::platform {

// Wraps opendir, readdir and closedir in an object that owns the stream, and identifies
// directories through stat. The constructor opens and records any error, next() reads one entry
// per call, and the destructor closes. CanListDirectory opens a listing just to test it.
DirListing::DirListing(const std::string& directory)
    : directory_(WithSeparator(directory)), dir_(::opendir(directory.c_str())) {
  if (!dir_) error_ = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

DirListing::~DirListing() {
  if (dir_) ::closedir(dir_);
}

bool DirListing::next(DirEntry& entry) {
  if (!dir_) return false;
  const dirent* d = ::readdir(dir_);
  if (!d) return false;
  entry.name = d->d_name;
  entry.isRegular = d->d_type == DT_REG;
  entry.isLink = d->d_type == DT_LNK;
  entry.isDirectory = d->d_type == DT_DIR;
  struct stat st;
  if (d->d_type == DT_UNKNOWN && ::lstat((directory_ + entry.name).c_str(), &st) == 0) {
    entry.isRegular = S_ISREG(st.st_mode);
    entry.isLink = S_ISLNK(st.st_mode);
    entry.isDirectory = S_ISDIR(st.st_mode);
  }
  // A link to a directory carries the attribute of what it points to.
  if (entry.isLink)
    entry.isDirectory = ::stat((directory_ + entry.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return true;
}

bool CanListDirectory(const std::string& directory) {
  DirListing listing(directory);
  return listing.ok();
}

bool IdentifyDirectory(const std::string& directory, DirIdentity& identity) {
  struct stat st;
  if (::stat(directory.c_str(), &st) != 0) return false;
  identity.device = static_cast<uint64_t>(st.st_dev);
  identity.inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

}  // namespace lyr::platform
