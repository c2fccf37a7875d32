// Results windows on the headless adapter over files in a temporary directory.
#include "results/support/results_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "resources/registry.h"
#include "results/results_window.h"
#include "search/results_model.h"
#include "search/search_run.h"

namespace lyr::results::testing {
namespace {

// Builds a headless main frame with its MDI client, opens search windows in it over files of a
// per-test directory, and lets tests read what they show. SetUp attaches the program and registers
// the child class before it creates the frame that open() puts children into. A window's search
// runs on its own thread, so a test calls wait() before it reads the tree or the status. FrameProc
// itself answers 0 to every message.
intptr_t FrameProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace

// The process id and the test name keep tests that run at the same time apart.
void ResultsTest::prepareDirectory() {
  dir_ = std::filesystem::canonical(std::filesystem::temp_directory_path()) /
         ("lyr_results_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void ResultsTest::SetUp() {
  prepareDirectory();
  app::AttachProgram(adapter_, program_);
  ASSERT_TRUE(adapter_.registerClass({"MdiGrep", MdiChildProc, ""}));
  ui::FrameSpec spec;
  spec.className = "Lyrshell";
  spec.proc = FrameProc;
  spec.menu = &res::MasterMenu();
  spec.toolbar = &res::FrameToolbar();
  frame_ = adapter_.createFrame(spec);
  ASSERT_NE(frame_, nullptr);
  mdi_ = frame_->mdiClient();
  program_.services.frame = frame_;
  program_.services.mdiClient = mdi_;
}

// mdi_ is still null when SetUp stopped early or a test called only prepareDirectory(), so both
// loops check it.
void ResultsTest::TearDown() {
  // Corrections left by a test are let go; a window that stays all the same is destroyed.
  if (mdi_)
    for (ui::Window* child : mdi_->children()) {
      adapter_.answerMessageBox(ui::IDNO);
      child->close();
    }
  if (mdi_)
    for (ui::Window* child : mdi_->children()) mdi_->destroyChild(child);
  std::filesystem::remove_all(dir_);
}

std::string ResultsTest::write(const std::string& name, const std::string& bytes) {
  const std::filesystem::path p = dir_ / name;
  std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps line ends byte for byte, and the unnamed stream closes at the end of the
  // statement, before the path is returned.
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

std::string ResultsTest::read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

search::SearchQuery ResultsTest::request(const char* word1, uint32_t flags, const char* word2,
                                         uint8_t link) {
  search::SearchQuery q;
  q.baseDir = (dir_.string() + "/");
  q.fileMask = "*";
  q.excludeMask = "*.exe";  // empty would exclude all
  q.word1 = word1;
  q.word2 = word2;
  q.flags = flags;
  q.link = link;
  return q;
}

// The query travels as an address, so it must live until createChild returns; in
// open(request(...)) the temporary lasts just long enough.
headless::HeadlessChild* ResultsTest::open(const search::SearchQuery& query) {
  return static_cast<headless::HeadlessChild*>(
      mdi_->createChild("MdiGrep", reinterpret_cast<intptr_t>(&query)));
}

void ResultsTest::wait(ui::Window* window) {
  ResultsRecord* r = RecordOf(window);
  if (r && r->thread.joinable()) r->thread.join();
}

headless::HeadlessTree* ResultsTest::treeOf(ui::Window* window) {
  return static_cast<headless::HeadlessTree*>(TreeOf(RecordOf(window)));
}

std::string ResultsTest::statusOf(ui::Window* window) {
  ui::StaticText* s = StatusOf(RecordOf(window));
  return s ? s->text() : std::string();
}

// The first match wins. Callers end the prefix with the comma after the path, or "a.txt" would
// also match "a.txt.bak".
ui::TreeItem ResultsTest::fileItem(ui::Window* window, const std::string& prefix) {
  ui::Tree* tree = treeOf(window);
  for (ui::TreeItem i = tree->root(); i != ui::kNoItem; i = tree->nextSibling(i))
    if (tree->itemText(i).rfind(prefix, 0) == 0) return i;
  return ui::kNoItem;
}

void ResultsTest::expandAll(ui::Window* window) {
  ui::Tree* tree = treeOf(window);
  for (ui::TreeItem i = tree->root(); i != ui::kNoItem; i = tree->nextSibling(i))
    tree->setExpanded(i, true);
}

std::string ResultsTest::lyrgrepText(const search::SearchQuery& query) {
  search::ResultsModel model;
  search::ModelSink sink(model);
  search::StopToken stop;
  search::RunSearch(query, sink, stop);
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  search::WriteModelText(out, sink);
  // Closing the stream makes data and size final. The text is built from both, so zero bytes
  // survive, and the buffer is then freed here.
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

}  // namespace lyr::results::testing
