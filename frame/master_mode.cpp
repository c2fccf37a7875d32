// Master mode from the command line.
#include "frame/master_mode.h"

namespace lyr::frame {

uint32_t MasterModeFromArguments(const std::vector<std::string>& arguments) {
  // The arguments form one command line, blanks between them, as the word is searched in the
  // whole line.
  std::string line;
  for (const std::string& a : arguments) {
    if (!line.empty()) line += ' ';
    line += a;
  }
  return line.find(kMasterWord) != std::string::npos ? 1u : 0u;
}

}  // namespace lyr::frame
