// Programs (the external editor that Edit and Help start): looked up like the platform looks up
// programs, started with an argument vector (no shell), not waited for.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lyr::platform {

// The room for a program's full path, terminator included.
inline constexpr size_t kProgramPathRoom = 1024;

// The full path of a program: a name holding a separator is taken as a path (relative to the
// current directory); a bare name is looked up in the program's directory, the current
// directory, then PATH. Empty when not found or when the path does not fit kProgramPathRoom.
std::string FindProgram(const std::string& name);

// The arguments as one command line for messages: each enclosed in double quotes, one blank
// between them.
std::string CommandLineText(const std::vector<std::string>& arguments);

// Starts arguments[0] with the arguments, the program's environment and current directory, and
// returns at once; false when it could not be started. The ended process is reaped.
bool StartProcess(const std::vector<std::string>& arguments);

using ProcessStarter = std::function<bool(const std::vector<std::string>& arguments)>;

}  // namespace lyr::platform
