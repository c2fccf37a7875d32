// lyrsettings: prints the settings and history lists the desktop program would start with.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/history.h"
#include "app/settings.h"
#include "lyrkit/ini_table.h"
#include "platform/ini.h"

namespace {

constexpr const char* kUsage =
    "usage: lyrsettings\n"
    "Prints the settings the program would start with, in the form of its settings file\n"
    "\"Lyrgrep.ini\", then its four history lists in the form of \"lyrgrep.his\". Both files are\n"
    "looked up in the program's directory, the current directory, then PATH.\n";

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

  app::LoadSettings();
  app::StageGeneralOptions();
  platform::Profile settings;
  kit::StoreTable(settings, app::ProgramSettings);

  // Every list under its section, an empty one as a section without keys.
  app::LoadHistories();
  platform::Profile histories;
  const std::pair<const app::HistoryList*, const char*> lists[] = {
      {&app::DirHistory, app::kDirHistorySection},
      {&app::MaskHistory, app::kMaskHistorySection},
      {&app::Word1History, app::kWord1HistorySection},
      {&app::Word2History, app::kWord2HistorySection},
  };
  for (const auto& [list, section] : lists) {
    histories.addSection(section);
    app::StoreHistory(*list, histories, section);
  }

  // A closed or broken output is a quiet, successful end.
  if (Print(settings.text()) && Print("\n")) Print(histories.text());
  std::fflush(stdout);
  return 0;
}
