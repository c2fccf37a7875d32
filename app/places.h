// Where the program's settings and history files are.
#pragma once

#include <string>

namespace lyr::app {

// The settings file the program uses, as an absolute path: a name holding a separator as it
// stands; a bare name looked up in the program's directory, the current directory, the user's
// configuration directory (platform::ConfigDirectory), then each directory of PATH, the first
// regular file found. When none is found: the name in the configuration directory, which
// PrepareToSave() makes before the first save. Worked out once at start-up, so a later change of
// the current directory (the directory browser) changes nothing.
std::string LocateSettingsFile(const std::string& name);

// The history file `name` beside `settingsFile` (a name holding a separator as it stands).
std::string HistoryFileBeside(const std::string& settingsFile, const std::string& name);

// Makes the directory of `file` when it is missing, so that a save can create the file there.
// False when it could not be made.
bool PrepareToSave(const std::string& file);

}  // namespace lyr::app
