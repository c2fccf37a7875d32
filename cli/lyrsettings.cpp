// lyrsettings: prints the settings and history lists the desktop program would start with.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/history.h"
#include "app/places.h"
#include "app/settings.h"
#include "cli/options.h"
#include "lyrkit/ini_table.h"
#include "platform/ini.h"

namespace {

// Loads the settings file and the history file beside it into the application's own types, then
// writes both back to stdout as profile text. main handles the command line first and touches no
// file until that has passed. The readability check only names a file on stderr and picks the exit
// status: loading and printing go on after it fails, so whatever could be loaded is still shown.
enum OptionId {  // the rows of the option table
  OptHelp = lyr::cli::kHelpOption,
  OptVersion = lyr::cli::kVersionOption,
};

constexpr lyr::cli::Option kOptions[] = {
    {OptHelp, 'h', "help", "", "print this help and exit"},
    {OptVersion, 0, "version", "", "print the version and exit"},
};

constexpr lyr::cli::Tool kTool = {
    "lyrsettings",
    "[OPTION]\n",
    "Prints the settings the program would start with, in the form of its settings file\n"
    "\"Lyrgrep.ini\", then its four history lists in the form of \"lyrgrep.his\". The settings\n"
    "file is looked up in the program's directory, the current directory, the configuration\n"
    "directory ($XDG_CONFIG_HOME/lyrshell, else ~/.config/lyrshell), then PATH; the histories\n"
    "are read beside it.\n",
    kOptions,
    "exit status: 0 printed, 2 a usage error or a settings or history file that could not be\n"
    "read (named on stderr; what could be read is printed).\n",
};

// False, after naming it on stderr, when `path` exists but cannot be read.
bool Readable(const std::string& path) {
  // Must come before the open: a missing file is a normal start, and fopen alone would report it
  // as an error.
  if (::access(path.c_str(), F_OK) != 0) return true;  // not there: the defaults, as the program
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  lyr::cli::Complain(kTool, path, std::strerror(errno));
  return false;
}

// False on a short write, which lets the caller skip the rest of the output.
bool Print(const std::string& text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lyr;
  // With the signal ignored, writing to a closed pipe gives a short count that Print can see,
  // instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  const cli::ParsedArguments parsed = cli::ParseArguments(kTool, argc, argv);
  if (!parsed.error.empty()) return cli::UsageError(kTool, parsed.error);
  // Returns in its first pass, so the first option given decides: "--version --help" prints the
  // version. The table has two rows, so an id that is not help is the version.
  for (const cli::GivenOption& o : parsed.options) {
    const std::string text = o.id == OptHelp ? cli::HelpText(kTool) : cli::VersionText(kTool);
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  // Checked after the options, so --help beside a stray operand still prints the help.
  if (!parsed.operands.empty())
    return cli::UsageError(kTool, "no operand is taken: " + parsed.operands[0]);

  const std::string settingsFile = app::LocateSettingsFile(app::kSettingsFileName);
  const std::string historyFile = app::HistoryFileBeside(settingsFile, app::kHistoryFileName);
  // A plain & evaluates both sides, so when both files are unreadable each gets its message; &&
  // would stop at the first.
  const bool readable = Readable(settingsFile) & Readable(historyFile);
  app::Settings loaded;
  app::LoadSettings(loaded, settingsFile.c_str());
  app::StageGeneralOptions(loaded);
  platform::Profile settings;
  kit::StoreTable(settings, loaded.table());

  // Every list under its section, an empty one as a section without keys.
  app::Histories lists;
  app::LoadHistories(lists, historyFile.c_str());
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
  return readable ? 0 : cli::kExitTrouble;
}
