// Where files are: the running program, the current directory and the search path for files.
#pragma once

#include <string>
#include <system_error>

namespace lyr::platform {

// The platform's directory separator; a directory path handed to a walk always ends with it.
constexpr char kSeparator = '/';

// Full path of the running program's own file; empty when it cannot be told.
std::string ProgramFile();
// Directory of the running program, ending with the separator; empty when unknown.
std::string ProgramDirectory();
// Whether `path` names a regular file (links followed).
bool IsRegularFile(const std::string& path);
// Where the program's own data (icons, help file) is, ending with the separator: for a program
// in PREFIX/bin, PREFIX/share/lyrshell/ when that directory holds the data (an installed tree);
// otherwise the program's own directory (the build tree, where the build copies the data). Never
// the current directory. DataDirectoryFor() tells it for any program directory.
std::string DataDirectory();
std::string DataDirectoryFor(const std::string& programDirectory);
// The user's configuration directory of the program, ending with the separator:
// $XDG_CONFIG_HOME/lyrshell/ when that variable holds an absolute path, else
// HOME/.config/lyrshell/; empty when neither can be told.
std::string ConfigDirectory();
// The user's state directory of the program (where run journals are kept), ending with the
// separator: $XDG_STATE_HOME/lyrshell/ when that variable holds an absolute path, else
// HOME/.local/state/lyrshell/; empty when neither can be told. Nothing is made.
std::string StateDirectory();
// Makes `directory` and every missing directory above it (mode 0700 for those it makes); an
// empty error when the directory exists afterwards.
std::error_code MakeDirectories(const std::string& directory);
// The current directory, without a final separator (except for the root); empty on failure.
std::string CurrentDirectory();
// Looks a bare file name up in the program's directory, the current directory, then each
// directory of PATH. Returns the full path of the first regular file found, or empty.
std::string SearchPath(const std::string& fileName);
// The real path of `path`: absolute, every link resolved, no final separator but for the root.
// False (and `real` unchanged) when it has none (a part is missing or can't be examined).
bool RealPath(const std::string& path, std::string& real);
// Appends the separator unless the text already ends with it.
std::string WithSeparator(std::string directory);
// Makes `directory` the process's current directory; false (and nothing changed) on failure.
bool SetCurrentDirectory(const std::string& directory);
// The user's home directory (HOME, else the password database), without a final separator
// unless it is the root; empty when unknown.
std::string HomeDirectory();

}  // namespace lyr::platform
