// lyrshell: the desktop program on Qt 6 Widgets.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "frame/startup.h"
#include "platform/qt/qt_program.h"

namespace {

// Whether a display can be reached: a platform named for Qt, a Wayland display, or an X display
// whose local socket accepts a connection (a display on another host is taken as reachable).
bool DisplayAvailable() {
  if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && *p) return true;
  if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) return true;
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) return false;
  const std::string display(d);
  if (display[0] != ':') return true;
  const std::string number = display.substr(1, display.find('.') - 1);
  const std::string path = "/tmp/.X11-unix/X" + number;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fputs(
        "lyrshell: no display to open a window on; run it under Xvfb: "
        "xvfb-run build/lyrshell\n",
        stderr);
    return 2;
  }
  // The program object outlives every window; the window kinds go into its registry in a fixed
  // order before the frame starts.
  lyr::app::Program program;
  lyr::frame::RegisterWindowKinds(program);
  return lyr::qt::RunOnQt(argc, argv, [&](lyr::ui::Adapter& adapter) {
    // What Qt took for itself is gone from argv by now.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return lyr::frame::RunProgram(adapter, program, arguments);
  });
}
