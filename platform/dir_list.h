// Directory listing with the directory attribute of each entry, in the order the platform lists.
#pragma once

#include <string>

struct __dirstream;

namespace lyr::platform {

struct DirEntry {
  std::string name;       // the entry's name, "." and ".." included where the platform lists them
  bool isDirectory = false;
};

// One open listing of one directory. Not copyable; closes the listing when destroyed.
class DirListing {
 public:
  // Opens the listing of `directory` (with or without a final separator); see ok().
  explicit DirListing(const std::string& directory);
  ~DirListing();
  DirListing(const DirListing&) = delete;
  DirListing& operator=(const DirListing&) = delete;

  // False when the directory could not be listed.
  bool ok() const { return dir_ != nullptr; }
  // The next entry; false at the end of the listing (or when it never opened).
  bool next(DirEntry& entry);

 private:
  std::string directory_;
  __dirstream* dir_ = nullptr;
};

// True when `directory` can be listed.
bool CanListDirectory(const std::string& directory);

}  // namespace lyr::platform
