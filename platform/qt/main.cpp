// lyrshell: the desktop program on Qt 6 Widgets.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "frame/startup.h"
#include "platform/qt/qt_adapter.h"

namespace {

// Whether a display can be reached: a platform named for Qt, a Wayland display, or an X display
// whose local socket exists (a display on another host is taken as reachable).
bool DisplayAvailable() {
  if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && *p) return true;
  if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) return true;
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) return false;
  const std::string display(d);
  if (display[0] != ':') return true;
  const std::string number = display.substr(1, display.find('.') - 1);
  struct stat st;
  return ::stat(("/tmp/.X11-unix/X" + number).c_str(), &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fputs("lyrshell: no display to open a window on; run it under Xvfb: "
               "xvfb-run build/lyrshell\n",
               stderr);
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Lyrshell");
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  int code;
  {
    lyr::qt::QtAdapter adapter;
    code = lyr::frame::RunProgram(adapter, arguments);
  }
  return code;
}
