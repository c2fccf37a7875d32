// Master mode from the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lyr::frame {

// The hidden word that switches master mode on.
inline constexpr const char* kMasterWord = "QofTen";

// The MasterMode word for a command line: bit 0 when the word stands anywhere in it (inside a
// longer argument too; compared with case), else 0. `arguments` leaves out the program's name.
uint32_t MasterModeFromArguments(const std::vector<std::string>& arguments);

}  // namespace lyr::frame
