// Directory listing with the directory attribute of each entry, in the order the platform lists.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

struct __dirstream;

namespace lyr::platform {

struct DirEntry {
  std::string name;  // the entry's name, "." and ".." included where the platform lists them
  bool isDirectory = false;  // a directory, or a link to one
  bool isRegular = false;    // the listing says so: a regular file (not a link to one)
  bool isLink = false;       // a symbolic link (isDirectory tells whether it leads to a directory)
};

// One open listing of one directory. Not copyable; closes the listing when destroyed.
class DirListing {
 public:
  // Opens the listing of `directory` (with or without a final separator); see ok().
  explicit DirListing(const std::string& directory);
  ~DirListing();
  DirListing(const DirListing&) = delete;
  DirListing& operator=(const DirListing&) = delete;

  // False when the directory could not be listed; error() then says why.
  bool ok() const { return dir_ != nullptr; }
  // Why the directory could not be listed (an errno value of the generic category); empty when
  // it could.
  std::error_code error() const { return error_; }
  // The next entry; false at the end of the listing (or when it never opened).
  bool next(DirEntry& entry);

 private:
  std::string directory_;
  __dirstream* dir_ = nullptr;
  std::error_code error_;
};

// True when `directory` can be listed.
bool CanListDirectory(const std::string& directory);

// What a directory is, whatever path reaches it (device and inode): a walk that meets a directory
// again through a link sees the same identity.
struct DirIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const DirIdentity&) const = default;
};
// False when the path cannot be examined.
bool IdentifyDirectory(const std::string& directory, DirIdentity& identity);

}  // namespace lyr::platform
