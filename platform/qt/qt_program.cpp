// The Qt application under the program.
#include "platform/qt/qt_program.h"

#include <QApplication>
#include <cstdlib>

#include "platform/qt/palette.h"
#include "platform/qt/qt_adapter.h"

namespace lyr::qt {

int RunOnQt(int& argc, char** argv, const std::function<int(ui::Adapter& adapter)>& body) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Lyrshell");
  // The desktop's palette, unless LYRSHELL_PALETTE names one for a desktop without a Qt theme.
  if (const auto palette = NamedPalette(std::getenv("LYRSHELL_PALETTE"))) {
    QApplication::setStyle("Fusion");
    QApplication::setPalette(*palette);
  }
  QApplication::setQuitOnLastWindowClosed(false);
  QtAdapter adapter;
  return body(adapter);
}

}  // namespace lyr::qt
