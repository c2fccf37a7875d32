// Where the program's settings and history files are.
#include "app/places.h"

#include <cstdlib>
#include <vector>

#include "platform/paths.h"

namespace lyr::app {
namespace {

// Works out which file holds the settings by building an ordered list of directories and taking
// the first one where the name is a regular file, with a fallback path for a file that does not
// exist yet. The history file's path comes from that result by replacing its last component, and
// the parent directory is made just before a save. Joins are plain concatenation, so each
// directory must already end with a separator.
bool HasSeparator(const std::string& name) {
  return name.find(platform::kSeparator) != std::string::npos;
}

std::vector<std::string> PathDirectories() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  if (!path) return dirs;
  const std::string all(path);
  size_t start = 0;
  while (start <= all.size()) {
    size_t colon = all.find(':', start);
    if (colon == std::string::npos) colon = all.size();
    // Empty entries are skipped: "/bin::/usr/bin" yields two directories.
    if (colon > start) dirs.push_back(platform::WithSeparator(all.substr(start, colon - start)));
    start = colon + 1;
  }
  return dirs;
}

}  // namespace

std::string LocateSettingsFile(const std::string& name) {
  if (name.empty() || HasSeparator(name)) return name;
  std::vector<std::string> dirs;
  if (std::string d = platform::ProgramDirectory(); !d.empty()) dirs.push_back(d);
  if (std::string d = platform::CurrentDirectory(); !d.empty())
    dirs.push_back(platform::WithSeparator(d));
  const std::string config = platform::ConfigDirectory();
  if (!config.empty()) dirs.push_back(config);
  for (std::string& d : PathDirectories()) dirs.push_back(std::move(d));
  for (const std::string& dir : dirs) {
    // A relative PATH entry is taken from the current directory, as the lookup did before.
    std::string candidate = dir + name;
    // The candidate is not empty here, since an empty name has already returned, so its first
    // character can be read.
    if (candidate[0] != platform::kSeparator)
      candidate = platform::WithSeparator(platform::CurrentDirectory()) + candidate;
    if (platform::IsRegularFile(candidate)) return candidate;
  }
  if (!config.empty()) return config + name;
  const std::string cwd = platform::CurrentDirectory();
  return cwd.empty() ? name : platform::WithSeparator(cwd) + name;
}

std::string HistoryFileBeside(const std::string& settingsFile, const std::string& name) {
  if (HasSeparator(name)) return name;
  const size_t slash = settingsFile.rfind(platform::kSeparator);
  if (slash == std::string::npos) return name;
  return settingsFile.substr(0, slash + 1) + name;
}

bool PrepareToSave(const std::string& file) {
  const size_t slash = file.rfind(platform::kSeparator);
  // A bare name or a file directly under the root has no directory to make.
  if (slash == std::string::npos || slash == 0) return true;
  return !platform::MakeDirectories(file.substr(0, slash));
}

}  // namespace lyr::app
