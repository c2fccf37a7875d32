// The replace window: layout, a run shown in the window, stop, and closing while the run goes on.
#include "replacer/replace_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/child_kinds.h"
#include "app/program.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"
#include "replace/replace_run.h"
#include "replace/script.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using headless::HeadlessChild;
using headless::HeadlessListBox;
using headless::HeadlessStaticText;
using testing::Exists;
using testing::ListDir;
using testing::MakeDir;
using testing::MakeRequest;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(ReplaceWindowLayoutTest, StatusTextAboveTheLogList) {
  struct Case {
    ui::Size client;
    int lineHeight;
    ui::Rect status, log;
  };
  const Case cases[] = {
      {{600, 400}, 16, {10, 10, 580, 16}, {10, 36, 580, 354}},
      {{300, 200}, 20, {10, 10, 280, 20}, {10, 40, 280, 150}},
      // Very low: the list keeps the height of one text line.
      {{300, 50}, 16, {10, 10, 280, 16}, {10, 36, 280, 16}},
      {{300, 0}, 16, {10, 10, 280, 16}, {10, 36, 280, 16}},
  };
  for (const Case& c : cases) {
    const ReplaceWindowLayout layout = LayoutReplaceWindow(c.client, c.lineHeight);
    EXPECT_EQ(layout.statusText, c.status) << c.client.width << "x" << c.client.height;
    EXPECT_EQ(layout.logList, c.log) << c.client.width << "x" << c.client.height;
  }
}

struct ReplaceWindowTest : ::testing::Test {
  ReplaceWindowTest() : mdi(adapter) {
    app::AttachProgram(adapter, program);
    RegisterReplaceWindow(program.kinds);
    program.services.mdiClient = &mdi;
    program.services.textLineHeight = 16;
    adapter.registerClass({app::kReplaceClass, MdiReplProc, ""});
  }
  ~ReplaceWindowTest() override {
    for (ui::Window* child : mdi.children()) child->close();
  }

  // A run of the rule "foo>bar" over the whole tree, every file selected.
  std::unique_ptr<ReplaceRun> Request(bool keepBackup, uint32_t options = kReplaceRecurse) {
    auto request = MakeRequest(ReplaceWords, options, {"foo>bar"});
    request->baseDir = dir.path();
    request->excludeMask = "*.exe";
    return std::make_unique<ReplaceRun>(*request,
                                        RunSetup{.keepBackup = [keepBackup] { return keepBackup; }});
  }
  HeadlessChild* Create(std::unique_ptr<ReplaceRun> run) {
    auto* child = mdi.createChild(app::kReplaceClass, reinterpret_cast<intptr_t>(run.release()));
    return static_cast<HeadlessChild*>(child);
  }
  static std::string Status(HeadlessChild* child) {
    return child->find<HeadlessStaticText>()->text();
  }
  static std::vector<std::string> Log(HeadlessChild* child) {
    return child->find<HeadlessListBox>()->lines();
  }
  // Waits (without a time limit that could fail a slow machine) until `done` holds.
  template <class F>
  static void WaitFor(F done) {
    while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  static void WaitForEnd(HeadlessChild* child) {
    WaitFor([&] { return Status(child).rfind("End of replace", 0) == 0; });
  }

  void CloseInTheMiddle(int threads);

  TempDir dir;
  app::Program program;  // outlives the adapter
  headless::HeadlessAdapter adapter;
  headless::HeadlessMdi mdi;
};

TEST_F(ReplaceWindowTest, ShowsTheRunAndKeepsBackups) {
  WriteFile(dir / "a.txt", "foo foo\nfoo\n");
  WriteFile(dir / "same.txt", "nothing here\n");
  MakeDir(dir / "sub");
  WriteFile(dir / "sub/c.txt", "a foo\n");
  program.services.fonts[app::kReplaceFontSlot] = ui::FontDescription{"Mono", 400, -12, true};

  HeadlessChild* child = Create(Request(true));
  ASSERT_NE(child, nullptr);
  WaitForEnd(child);

  EXPECT_EQ(child->caption(), "replace in " + dir.path());
  EXPECT_EQ(Status(child), "End of replace. 4 word(s) processed in 3 file(s).");
  // Per changed file: its path, then its count; files that did not change are not logged. The
  // order between files is the listing's.
  std::vector<std::string> log = Log(child);
  ASSERT_EQ(log.size(), 4u);
  const std::string a = dir / "a.txt", c = dir / "sub/c.txt";
  const size_t at = log[0] == a ? 0 : 2;
  EXPECT_EQ(log[at], a);
  EXPECT_EQ(log[at + 1], "   3 word(s) replaced");
  EXPECT_EQ(log[2 - at], c);
  EXPECT_EQ(log[3 - at], "   1 word(s) replaced");

  EXPECT_EQ(ReadFile(dir / "a.txt"), "bar bar\nbar\n");
  EXPECT_EQ(ReadFile(dir / "a.txt.bak"), "foo foo\nfoo\n");
  EXPECT_EQ(ReadFile(dir / "sub/c.txt.bak"), "a foo\n");
  EXPECT_FALSE(Exists(dir / "same.txt.bak"));

  // The log list uses the replace windows' font, and takes a new one.
  auto* list = child->find<HeadlessListBox>();
  EXPECT_EQ(list->font(), program.services.fonts[app::kReplaceFontSlot]);
  const ui::FontDescription other{"Other", 700, -20, true};
  app::KindOf(child).setFont(child, &other);
  EXPECT_EQ(list->font(), other);
  app::KindOf(child).setFont(child, nullptr);
  EXPECT_FALSE(list->font().has_value());

  // Stop on a finished run changes nothing.
  app::KindOf(child).stop(child);
  EXPECT_EQ(Status(child), "End of replace. 4 word(s) processed in 3 file(s).");
  EXPECT_EQ(Log(child), log);
}

TEST_F(ReplaceWindowTest, ResizingPlacesTheControls) {
  HeadlessChild* child = Create(Request(false));
  ASSERT_NE(child, nullptr);
  WaitForEnd(child);
  EXPECT_TRUE(Log(child).empty());  // nothing changed: an empty list, still the final message
  EXPECT_EQ(Status(child), "End of replace. 0 word(s) processed in 0 file(s).");
  for (const ui::Size size : {ui::Size{500, 300}, ui::Size{200, 30}}) {
    child->resize(size.width, size.height);
    const ReplaceWindowLayout layout = LayoutReplaceWindow(size, 16);
    EXPECT_EQ(child->find<HeadlessStaticText>()->place(), layout.statusText);
    EXPECT_EQ(child->find<HeadlessListBox>()->place(), layout.logList);
  }
}

// A window given no run (its making ran out of memory).
TEST_F(ReplaceWindowTest, WithoutARunShowsNotEnoughMemoryAndRunsNothing) {
  WriteFile(dir / "a.txt", "foo\n");
  HeadlessChild* child = Create(nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(Status(child), "not Enough memory");
  EXPECT_EQ(child->caption(), "");
  EXPECT_TRUE(Log(child).empty());
  ReplaceWindow* record = ReplaceWindowOf(child);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->thread.joinable());
  child->close();
  EXPECT_TRUE(child->isDestroyed());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "foo\n");
}

// The replace window's procedure, asking its sink to hold the run at its first report.
intptr_t HeldReplProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == app::kBatchHoldMessage) return 1;
  return MdiReplProc(window, message, wParam, lParam);
}

TEST_F(ReplaceWindowTest, StopEndsTheRunWithTheUserStopMessage) {
  for (int i = 0; i < 20; ++i) WriteFile(dir / ("f" + std::to_string(i)), "foo\n");
  // The worker waits at its first report, so the stop comes before any file.
  adapter.unregisterClass(app::kReplaceClass);
  adapter.registerClass({app::kReplaceClass, HeldReplProc, ""});
  HeadlessChild* child = Create(Request(false));
  ASSERT_NE(child, nullptr);
  ReplaceWindowSink& sink = ReplaceWindowOf(child)->sink;
  sink.waitUntilHeld();
  app::KindOf(child).stop(child);
  sink.release();
  WaitForEnd(child);
  EXPECT_EQ(Status(child), "End of replace, user stop. 0 word(s) processed in 0 file(s).");
  EXPECT_EQ(child->caption(), "replace in " + dir.path());
  EXPECT_TRUE(Log(child).empty());
  EXPECT_EQ(ReadFile(dir / "f0"), "foo\n");
}

// A window closed while its run waits: the close does not wait for the window's own thread, and
// the run, told to stop, rewrites nothing.
TEST_F(ReplaceWindowTest, CloseWhileTheRunWaitsEndsIt) {
  WriteFile(dir / "a.txt", "foo\n");
  adapter.unregisterClass(app::kReplaceClass);
  adapter.registerClass({app::kReplaceClass, HeldReplProc, ""});
  HeadlessChild* child = Create(Request(true));
  ASSERT_NE(child, nullptr);
  ReplaceWindowOf(child)->sink.waitUntilHeld();
  child->close();
  EXPECT_TRUE(child->isDestroyed());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "foo\n");
  EXPECT_FALSE(Exists(dir / "a.txt.bak"));
}

// A window closed while its run rewrites a long file: the close waits for the files in flight,
// which stop where they are (between lines; a file already being moved into place is finished),
// the run ends there, and every file of the tree is whole, under its own name, either as it was
// (no backup) or rewritten (its backup holding the old content). On one thread the run goes no
// further than the long file.
TEST_F(ReplaceWindowTest, CloseInTheMiddleOfARunLeavesEveryFileWhole) {
  for (const int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    program.settings.general.searchThreads = threads;
    for (const std::string& name : ListDir(dir.path())) std::filesystem::remove_all(dir / name);
    CloseInTheMiddle(threads);
  }
}

void ReplaceWindowTest::CloseInTheMiddle(int threads) {
  std::string big;
  for (int i = 0; i < 150000; ++i) big += "some foo text, foo again\n";
  const std::string small = "foo\n";
  MakeDir(dir / "d");
  // Two long files: the close comes while the run rewrites the first it reaches, so on one
  // thread the other one is never begun.
  const std::vector<std::string> bigs = {"d/big1.txt", "d/big2.txt"};
  std::vector<std::string> names = bigs;
  for (const std::string& name : bigs) WriteFile(dir / name, big);
  for (int i = 0; i < 400; ++i) {
    const std::string name = (i % 2 ? "d/s" : "s") + std::to_string(i) + ".txt";
    WriteFile(dir / name, small);
    names.push_back(name);
  }

  HeadlessChild* child = Create(Request(true));
  ASSERT_NE(child, nullptr);
  // Each status text is shown as soon as it comes, so the wait below sees the long file's.
  ReplaceWindowOf(child)->sink.setInterval(std::chrono::milliseconds(0));
  std::string processing;
  WaitFor([&] {
    const std::string status = Status(child);
    for (const std::string& name : bigs)
      if (status == "processing " + dir.path() + name) processing = name;
    return !processing.empty() || (threads > 1 && status.rfind("processing", 0) == 0) ||
           status.rfind("End of replace", 0) == 0;
  });
  child->close();
  EXPECT_TRUE(child->isDestroyed());
  auto replaced = [](const std::string& text) {
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find("foo", from)) != std::string::npos; from = at + 3)
      out.append(text, from, at - from).append("bar");
    return out.append(text, from);
  };
  size_t backups = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string old = name.find("big") != std::string::npos ? big : small;
    const std::string now = ReadFile(dir / name);
    if (Exists(dir / (name + ".bak"))) {
      ++backups;
      EXPECT_EQ(ReadFile(dir / (name + ".bak")), old);
      EXPECT_EQ(now, replaced(old));
    } else {
      EXPECT_EQ(now, old);
    }
  }
  // Nothing else was left behind (no temporary file, no lone backup).
  size_t files = ListDir(dir.path()).size() - 1 + ListDir(dir / "d").size();
  EXPECT_EQ(files, names.size() + backups);
  // The run went no further than the file being rewritten at the close: the other long file was
  // never begun.
  if (threads == 1) {
    ASSERT_FALSE(processing.empty());
    for (const std::string& name : bigs) {
      if (name != processing) {
        EXPECT_FALSE(Exists(dir / (name + ".bak"))) << name;
      }
    }
  }
}

// The window shows what lyrreplace prints for the same run: its title, log lines and final
// message.
TEST_F(ReplaceWindowTest, ShowsWhatTheCommandLinePrints) {
  const std::vector<std::pair<std::string, std::string>> files = {{"a.txt", "Foo foo\nfoo_x FOO\n"},
                                                                  {"b.c", "no match\n"},
                                                                  {"sub/c.txt", "x foo\n"},
                                                                  {"skip.exe", "foo\n"}};
  MakeDir(dir / "sub");
  auto makeTree = [&] {
    for (const auto& [name, text] : files) {
      WriteFile(dir / name, text);
      std::remove((dir / (name + ".bak")).c_str());
    }
  };
  makeTree();
  HeadlessChild* child =
      Create(Request(true, kReplaceRecurse | kReplaceIgnoreCase | kReplaceWholeWord));
  ASSERT_NE(child, nullptr);
  WaitForEnd(child);
  std::string shown = child->caption() + "\n";
  for (const std::string& line : Log(child)) shown += line + "\n";
  shown += Status(child) + "\n";
  const std::string changed = ReadFile(dir / "a.txt");

  makeTree();
  TempDir scriptDir;
  WriteFile(scriptDir / "script.txt", "foo>bar\n");
  const std::string command = std::string(LYR_BINARY_DIR) + "/lyrreplace -M replace -s '" +
                              scriptDir.path() + "script.txt' -r -i -w -k -x '*.exe' '" +
                              dir.path() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  EXPECT_EQ(shown, printed);
  EXPECT_EQ(ReadFile(dir / "a.txt"), changed);
  EXPECT_EQ(changed, "bar bar\nfoo_x bar\n");
}

// Texts are handed over to the window in batches: none is lost or comes out of order, and the
// final message comes after the last line.
TEST_F(ReplaceWindowTest, ManyChangedFilesAreAllLoggedInOrder) {
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i)
    WriteFile(dir / ("f" + std::to_string(i)), std::string(i % 7 + 1, 'x') + " foo\n");
  HeadlessChild* child = Create(Request(false));
  ASSERT_NE(child, nullptr);
  WaitForEnd(child);
  const std::vector<std::string> log = Log(child);
  ASSERT_EQ(log.size(), 2u * kFiles);
  std::vector<bool> seen(kFiles, false);
  for (size_t i = 0; i < log.size(); i += 2) {
    ASSERT_EQ(log[i].rfind(dir.path() + "f", 0), 0u) << log[i];
    const int n = std::stoi(log[i].substr(dir.path().size() + 1));
    ASSERT_TRUE(n >= 0 && n < kFiles && !seen[n]) << log[i];
    seen[n] = true;
    EXPECT_EQ(log[i + 1], "   1 word(s) replaced");
  }
  EXPECT_EQ(Status(child), "End of replace. 300 word(s) processed in 300 file(s).");
}

}  // namespace
}  // namespace lyr::replace
