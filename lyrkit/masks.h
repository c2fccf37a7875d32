// The mask lists every part of the program starts from.
#pragma once

namespace lyr::kit {

// The exclude mask a fresh settings file holds and the command-line tools use by default.
inline constexpr const char* kDefaultExcludeMask = "*.exe *.dll *.com *.tmp *.dat";

}  // namespace lyr::kit
