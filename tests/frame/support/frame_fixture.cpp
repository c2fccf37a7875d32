// The program on the headless adapter in a temporary directory, with stand-in window kinds.
#include "frame/frame_fixture.h"

#include <fstream>
#include <sstream>

namespace lyr::frame::testing {

namespace {

// Valid only once WM_CREATE has stored the pointer, and only for windows created with a StandIn
// address, as openChild does.
StandIn* Record(ui::Window* w) { return static_cast<StandIn*>(w->userData()); }

// The creation parameter arrives as lParam of WM_CREATE and becomes the window's record. Returning
// 1 for WM_CLOSE refuses the close; all other messages return 0.
intptr_t StandInProc(ui::Window* w, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message == ui::WM_CREATE) w->setUserData(reinterpret_cast<void*>(lParam));
  if (message == ui::WM_CLOSE && Record(w)->refuseClose) return 1;
  return 0;
}

app::UpdateOutcome UpdateOp(ui::Window* w) {
  Record(w)->updates++;
  return Record(w)->outcome;
}
void StopOp(ui::Window* w) { Record(w)->stops++; }
void PrintOp(ui::Window* w, std::FILE* f) {
  Record(w)->prints++;
  std::fputs("printed\n", f);
}
// An empty resultFile reports that nothing is selected; path is overwritten in either case.
bool FileOp(ui::Window* w, std::string& path) {
  path = Record(w)->resultFile;
  return !path.empty();
}
// Keeps the pointer, not a copy. The separate flag tells a call with a null font from no call at
// all.
void FontOp(ui::Window* w, const ui::FontDescription* font) {
  Record(w)->fontSet = true;
  Record(w)->lastFont = font;
}

// Master-mode Edit: the files asked for go to the running test's list.
std::vector<std::string>* OpenedFiles = nullptr;
// Gets no window and hence no record, so SetUp must have pointed OpenedFiles at a list before this
// runs.
void OpenFileOp(app::Program&, const std::string& path) { OpenedFiles->push_back(path); }

}  // namespace

// Prepares the directory, options and kinds but does not start the program, so a test can first
// write settings or add a kind.
void FrameTest::SetUp() {
  dir_ = std::filesystem::temp_directory_path() /
         ("lyr_frame_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Leftovers under the same name would otherwise be read as saved settings.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  options_.places.settingsFile = path("Lyrgrep.ini");
  options_.places.historyFile = path("lyrgrep.his");
  options_.places.helpFile = path("lyrshell.hlp");
  options_.places.iconDirectory = dir_.string();
  // Reads startSucceeds_ at each call, so a test can change the outcome after the program has
  // started.
  options_.startProcess = [this](const std::vector<std::string>& argv) {
    started_.push_back(argv);
    return startSucceeds_;
  };
  OpenedFiles = &openedFiles_;
  addStandIns(program_);
}

// Static, so that a test with its own Program can fill it too. A null entry means the kind lacks
// that operation.
void FrameTest::addStandIns(app::Program& program) {
  app::ChildKinds& kinds = program.kinds;
  kinds.add({app::kResultsClass, StandInProc, "grep.ico", StopOp, UpdateOp, PrintOp, FileOp, FontOp,
             nullptr});
  kinds.add({app::kReplaceClass, StandInProc, "repl.ico", StopOp, nullptr, nullptr, nullptr, FontOp,
             nullptr});
  kinds.add({app::kEditorClass, StandInProc, "edit.ico", nullptr, UpdateOp, nullptr, nullptr,
             nullptr, OpenFileOp, nullptr});
}

void FrameTest::TearDown() { std::filesystem::remove_all(dir_); }

headless::HeadlessFrame* FrameTest::start(const std::vector<std::string>& arguments) {
  // The cast holds because adapter_ is headless; a null result from a failed start stays null.
  frame_ =
      static_cast<headless::HeadlessFrame*>(StartProgram(adapter_, program_, arguments, options_));
  return frame_;
}

void FrameTest::writeSettings(const std::string& text) {
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before start() reads it.
  std::ofstream(path("Lyrgrep.ini")) << text;
}

// A file that cannot be opened yields an empty string.
std::string FrameTest::readFile(const std::string& name) const {
  std::ifstream in(dir_ / name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void FrameTest::setEditor(const std::string& name) {
  app::GeneralSettings& general = program_.settings.general;
  // Cuts a long name to the field's size and still terminates it.
  std::snprintf(general.editor, sizeof general.editor, "%s", name.c_str());
}

// Needs a started frame.
ui::Window* FrameTest::openChild(const char* className, StandIn& record) {
  return frame_->mdiClient()->createChild(className, reinterpret_cast<intptr_t>(&record));
}

}  // namespace lyr::frame::testing
