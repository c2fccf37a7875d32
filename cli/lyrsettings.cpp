// lyrsettings: prints the settings and history lists the desktop program would start with.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/history.h"
#include "app/places.h"
#include "app/settings.h"
#include "lyrkit/ini_table.h"
#include "platform/ini.h"

namespace {

constexpr const char* kUsage =
    "usage: lyrsettings\n"
    "Prints the settings the program would start with, in the form of its settings file\n"
    "\"Lyrgrep.ini\", then its four history lists in the form of \"lyrgrep.his\". The settings\n"
    "file is looked up in the program's directory, the current directory, the configuration\n"
    "directory ($XDG_CONFIG_HOME/lyrshell, else ~/.config/lyrshell), then PATH; the histories\n"
    "are read beside it.\n";

bool Print(const std::string& text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lyr;
  std::signal(SIGPIPE, SIG_IGN);
  if (argc > 1) {
    const bool help =
        argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }

  const std::string settingsFile = app::LocateSettingsFile(app::kSettingsFileName);
  app::Settings loaded;
  app::LoadSettings(loaded, settingsFile.c_str());
  app::StageGeneralOptions(loaded);
  platform::Profile settings;
  kit::StoreTable(settings, loaded.table());

  // Every list under its section, an empty one as a section without keys.
  app::Histories lists;
  app::LoadHistories(lists, app::HistoryFileBeside(settingsFile, app::kHistoryFileName).c_str());
  platform::Profile histories;
  const std::pair<const app::HistoryList*, const char*> sections[] = {
      {&lists.dir, app::kDirHistorySection},
      {&lists.mask, app::kMaskHistorySection},
      {&lists.word1, app::kWord1HistorySection},
      {&lists.word2, app::kWord2HistorySection},
  };
  for (const auto& [list, section] : sections) {
    histories.addSection(section);
    app::StoreHistory(*list, histories, section);
  }

  // A closed or broken output is a quiet, successful end.
  if (Print(settings.text()) && Print("\n")) Print(histories.text());
  std::fflush(stdout);
  return 0;
}
