// The results window filled by a search with 100,000 matching lines, beside the same search into
// lyrgrep's in-memory tree, and the time a window takes to close while its search runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/program.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"
#include "results/results_window.h"
#include "search/results_model.h"
#include "search/search_query.h"
#include "search/search_run.h"

namespace {

namespace fs = std::filesystem;
using namespace lyr;

constexpr int kFiles = 100;
constexpr int kLinesPerFile = 1000;  // every line matches: 100,000 matching lines in all

// The tree searched: kFiles files of kLinesPerFile matching lines, made once and removed at exit.
struct SearchedTree {
  fs::path dir = fs::temp_directory_path() / ("lyr_results_fill_" + std::to_string(::getpid()));
  SearchedTree() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string text;
    for (int i = 0; i < kLinesPerFile; ++i)
      text += "int value_" + std::to_string(i) + " = compute(needle, " + std::to_string(i) + ");\n";
    for (int f = 0; f < kFiles; ++f)
      std::ofstream(dir / ("file" + std::to_string(f) + ".c")) << text;
  }
  ~SearchedTree() { fs::remove_all(dir); }
};

const fs::path& Tree() {
  static const SearchedTree tree;
  return tree.dir;
}

search::SearchQuery Query() {
  search::SearchQuery q;
  q.baseDir = (Tree().string() + "/");
  q.fileMask = "*.c";
  q.excludeMask = kit::kDefaultExcludeMask;
  q.word1 = "needle";
  q.flags = search::kRecurse;
  return q;
}

intptr_t FrameProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

struct Program {
  app::Program shared;  // outlives the adapter
  headless::HeadlessAdapter adapter;
  ui::MdiClient* mdi = nullptr;
  Program() {
    app::AttachProgram(adapter, shared);
    adapter.registerClass({"MdiGrep", results::MdiChildProc, ""});
    ui::FrameSpec spec;
    spec.className = "Lyrshell";
    spec.proc = FrameProc;
    ui::FrameWindow* frame = adapter.createFrame(spec);
    mdi = frame->mdiClient();
    shared.services.mdiClient = mdi;
  }
};

// What lyrgrep does before printing: the run into the in-memory results tree.
void BM_FillLyrgrepModel(benchmark::State& state) {
  Tree();
  for (auto _ : state) {
    search::ResultsModel model;
    search::ModelSink sink(model);
    search::StopToken stop;
    const search::SearchCounts counts = search::RunSearch(Query(), sink, stop);
    if (counts.matchCount != kFiles * kLinesPerFile) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kFiles * kLinesPerFile);
}
BENCHMARK(BM_FillLyrgrepModel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same run in a results window, until its tree holds every item.
void BM_FillResultsWindow(benchmark::State& state) {
  Tree();
  for (auto _ : state) {
    Program program;
    const search::SearchQuery query = Query();
    ui::Window* w = program.mdi->createChild("MdiGrep", reinterpret_cast<intptr_t>(&query));
    results::ResultsRecord* r = results::RecordOf(w);
    r->thread.join();
    if (results::TreeOf(r)->count() != kFiles * (kLinesPerFile + 1))
      state.SkipWithError("wrong count");
    state.PauseTiming();
    w->close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles * kLinesPerFile);
}
BENCHMARK(BM_FillResultsWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Closing a window whose search is under way: from the close to the window being gone.
void BM_CloseWhileRunning(benchmark::State& state) {
  Tree();
  for (auto _ : state) {
    state.PauseTiming();
    Program program;
    const search::SearchQuery query = Query();
    ui::Window* w = program.mdi->createChild("MdiGrep", reinterpret_cast<intptr_t>(&query));
    while (results::TreeOf(results::RecordOf(w))->count() == 0) std::this_thread::yield();
    state.ResumeTiming();
    w->close();
  }
}
BENCHMARK(BM_CloseWhileRunning)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
