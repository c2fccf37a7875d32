// The Qt application under the program: made for the command line, with the adapter on it.
#pragma once

#include <functional>

#include "platform/ui/adapter.h"

namespace lyr::qt {

// Makes the application object from the command line (Qt takes its own options out of it),
// names it "Lyrshell", makes the adapter and returns what `body` returns; both live exactly as
// long as `body` runs. The application never ends because its last window closed: only the
// program's own shutdown ends it. The colours are the desktop's palette; LYRSHELL_PALETTE=dark
// or =light chooses the Fusion style with a dark or light palette instead.
int RunOnQt(int& argc, char** argv, const std::function<int(ui::Adapter& adapter)>& body);

}  // namespace lyr::qt
