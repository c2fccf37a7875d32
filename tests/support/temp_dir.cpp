// A temporary directory for one test.
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace lyr::testing {

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
  std::error_code ec;
  // Resolving links lets tests compare paths with those the system reports. If that fails,
  // `parent` is used as given.
  fs::path base = fs::canonical(parent, ec);
  if (ec) base = parent;
  // mkdtemp replaces the six X in place, so afterwards `pattern` holds the real name.
  std::string pattern = (base / "lyrtest-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
  path_ = pattern + "/";
}

// Errors go to `ec` because a destructor must not throw. The top directory is opened first, or the
// iterator could not list it.
TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  // A directory is opened again before the iterator goes into it.
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A separate error code keeps one failed permission change from ending the loop, which tests
    // `ec`. symlink_status does not follow links, so directories outside the tree are left alone.
    std::error_code type;
    if (it->symlink_status(type).type() == fs::file_type::directory)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, type);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
  const std::string p = path(name);
  std::error_code ec;
  fs::create_directories(fs::path(p).parent_path(), ec);
  WriteFile(p, bytes);
  return p;
}

std::string TempDir::listing() const {
  std::string out;
  for (const std::string& name : ListDir(path_)) out += name + "\n";
  return out;
}

// `previous_` is set before the body changes directory.
CurrentTempDir::CurrentTempDir() : previous_(fs::current_path()) { fs::current_path(path()); }

// Runs before the base destructor, so the directory is no longer current when it is removed.
CurrentTempDir::~CurrentTempDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  std::error_code ec;
  // An empty file gives "", which differs from "<missing>".
  if (!fs::is_regular_file(path, ec)) return "<missing>";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  // The iterator's order is unspecified; sorting makes listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lyr::testing
