// The program's start-up and end on the Qt adapter: the frame from the saved rectangle with the
// menu MASTER and the toolbar of the table, and the close box's shutdown writing the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QToolBar>
#include <filesystem>

#include "app/commands.h"
#include "app/program.h"
#include "frame/startup.h"
#include "platform/qt/qt_adapter.h"
#include "platform/qt/qt_windows.h"

namespace lyr::qt {
namespace {

TEST(QtProgram, StartsWithTheFramesMenuAndToolbarAndEndsByTheCloseBox) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("lyr_qt_program_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  frame::FrameOptions options;
  options.places.settingsFile = (dir / "Lyrgrep.ini").string();
  options.places.historyFile = (dir / "lyrgrep.his").string();
  options.places.iconDirectory = dir.string();
  options.startProcess = [](const std::vector<std::string>&) { return false; };
  {
    app::Program program;  // as main builds it, outliving the adapter
    frame::RegisterWindowKinds(program);
    QtAdapter adapter;
    auto* frame = static_cast<QtFrame*>(frame::StartProgram(adapter, program, {}, options));
    ASSERT_NE(frame, nullptr);
    QMainWindow* w = frame->mainWindow();
    EXPECT_EQ(w->windowTitle(), "Lyrshell");
    EXPECT_EQ(w->pos(), QPoint(10, 10));
    EXPECT_EQ(w->size(), QSize(620, 460));
    QStringList menus;
    for (QAction* a : w->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Control", "&Option", "&Window", "&Help"}));
    QStringList buttons;
    auto* bar = w->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions())
      if (!a->isSeparator()) buttons << a->text();
    EXPECT_EQ(buttons, (QStringList{"search", "replace", "update", "to file", "edit", "PrevS",
                                    "NextS", "Stop"}));
    EXPECT_FALSE(frame->isButtonEnabled(app::kCmdUpdate));
    EXPECT_GT(app::TextLineHeight(frame), 0);
    w->close();  // the close box
    EXPECT_TRUE(std::filesystem::exists(dir / "Lyrgrep.ini"));
    frame::EndProgram(adapter);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lyr::qt
