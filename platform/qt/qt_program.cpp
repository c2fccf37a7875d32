// The Qt application under the program.
#include "platform/qt/qt_program.h"

#include <QApplication>

#include "platform/qt/qt_adapter.h"

namespace lyr::qt {

int RunOnQt(int& argc, char** argv, const std::function<int(ui::Adapter& adapter)>& body) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Lyrshell");
  QApplication::setQuitOnLastWindowClosed(false);
  QtAdapter adapter;
  return body(adapter);
}

}  // namespace lyr::qt
