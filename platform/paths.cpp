// Where files are: the POSIX implementation.
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace lyr::platform {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramFile() {
  std::vector<char> buf(PATH_MAX + 1);
  // readlink adds no terminator, so the string is built from the returned length; zero or -1 both
  // end as an empty path.
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string ProgramDirectory() {
  std::string file = ProgramFile();
  const size_t slash = file.rfind(kSeparator);
  if (slash == std::string::npos) return {};
  // The cut keeps the slash: "/usr/bin/lyrshell" gives "/usr/bin/", which callers can append a
  // name to directly.
  return file.substr(0, slash + 1);
}

std::string DataDirectoryFor(const std::string& programDirectory) {
  if (programDirectory.empty()) return {};
  const std::string dir = WithSeparator(programDirectory);
  // The ".." stays in the result: "/usr/bin/" gives "/usr/bin/../share/lyrshell/". The help file
  // alone decides whether this tree counts as installed.
  const std::string installed = dir + "../share/lyrshell/";
  if (IsRegularFile(installed + "lyrshell.hlp")) return installed;
  return dir;
}

std::string DataDirectory() { return DataDirectoryFor(ProgramDirectory()); }

std::string ConfigDirectory() {
  // A relative or empty value is ignored and the home directory is used instead.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == kSeparator)
    return WithSeparator(xdg) + "lyrshell/";
  const std::string home = HomeDirectory();
  if (home.empty()) return {};
  return WithSeparator(home) + ".config/lyrshell/";
}

std::string StateDirectory() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == kSeparator)
    return WithSeparator(xdg) + "lyrshell/";
  const std::string home = HomeDirectory();
  if (home.empty()) return {};
  return WithSeparator(home) + ".local/state/lyrshell/";
}

std::error_code MakeDirectories(const std::string& directory) {
  std::string path;
  size_t pos = 0;
  while (pos < directory.size()) {
    // Searching from pos + 1 steps over the separator found last, so each round takes a longer
    // prefix: "/a/b/" is tried as "/a", "/a/b" and "/a/b/".
    size_t next = directory.find(kSeparator, pos + 1);
    if (next == std::string::npos) next = directory.size();
    path = directory.substr(0, next);
    pos = next;
    if (path.empty() || path == "/") continue;
    // EEXIST also comes back when a plain file has the name, so the stat after the loop decides
    // whether a directory is really there. That stat also turns an empty argument, for which the
    // loop never runs, into an error.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return std::error_code(errno, std::generic_category());
  }
  struct stat st;
  if (::stat(directory.c_str(), &st) != 0) return std::error_code(errno, std::generic_category());
  if (!S_ISDIR(st.st_mode)) return std::error_code(ENOTDIR, std::generic_category());
  return {};
}

bool RealPath(const std::string& path, std::string& real) {
  // With a null buffer realpath allocates the result, which must be released with free.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return false;
  real.assign(resolved);
  std::free(resolved);
  return true;
}

std::string CurrentDirectory() {
  std::vector<char> buf(PATH_MAX + 1);
  if (!::getcwd(buf.data(), buf.size())) return {};
  return std::string(buf.data());
}

bool SetCurrentDirectory(const std::string& directory) {
  return !directory.empty() && ::chdir(directory.c_str()) == 0;
}

std::string HomeDirectory() {
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  while (home.size() > 1 && home.back() == kSeparator) home.pop_back();
  return home;
}

std::string WithSeparator(std::string directory) {
  // Empty text becomes "/", the root, so callers test for an unknown directory before calling
  // this.
  if (directory.empty() || directory.back() != kSeparator) directory.push_back(kSeparator);
  return directory;
}

std::string SearchPath(const std::string& fileName) {
  if (fileName.empty()) return {};
  std::vector<std::string> dirs;
  if (std::string d = ProgramDirectory(); !d.empty()) dirs.push_back(d);
  if (std::string d = CurrentDirectory(); !d.empty()) dirs.push_back(WithSeparator(d));
  if (const char* path = std::getenv("PATH")) {
    std::string all(path);
    size_t start = 0;
    // The last entry sets start to size + 1, which ends the loop. Empty entries are skipped:
    // "/bin::/opt" adds "/bin/" and "/opt/".
    while (start <= all.size()) {
      size_t colon = all.find(':', start);
      if (colon == std::string::npos) colon = all.size();
      if (colon > start) dirs.push_back(WithSeparator(all.substr(start, colon - start)));
      start = colon + 1;
    }
  }
  for (const std::string& dir : dirs) {
    std::string candidate = dir + fileName;
    if (IsRegularFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace lyr::platform
