// A temporary directory for one test.
#include "editor/support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace lyr::editor::testing {

// Creates a uniquely named directory under the system's temporary path, hands out paths and writes
// files inside it, and removes the whole tree on destruction.
TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "lyr-editor-XXXXXX").string();
  if (mkdtemp(templ.data())) dir_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!dir_.empty()) {
    // Owner permissions are restored first, since a directory without them could not be emptied.
    // Errors go to ec, so the destructor does not throw.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string TempDir::path(std::string_view name) const { return (dir_ / name).string(); }

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
  const std::string p = path(name);
  // The unnamed stream closes at the end of the statement, so the bytes are written out before the
  // path is returned.
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string ReadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace lyr::editor::testing
