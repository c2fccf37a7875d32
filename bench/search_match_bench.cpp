// Micro-benchmarks of the search engine: MatchLine on typical lines, MatchBlock on binary blocks,
// the text search of a buffer by blocks against the same search line by line, and whole runs over
// a tree with the allocations they make per file and per matching line.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/support/allocation_count.h"
#include "lyrkit/masks.h"
#include "search/binary_search.h"
#include "search/line_match.h"
#include "search/search_query.h"
#include "search/search_run.h"
#include "search/search_sink.h"
#include "search/text_line.h"

namespace {

using namespace lyr::search;

// Counts the items a tree would get: one per file, one per line.
class CountingSink : public SearchSink {
 public:
  bool fileFound(std::string_view) override { return ++items, true; }
  bool lineMatched(int32_t, std::string_view) override { return ++items, true; }
  void runEnded(RunEnd end, const SearchCounts&) override {
    status = end == RunEnd::kCompleted ? "no match found" : "the run did not end normally";
  }
  long items = 0;
  std::string status;
};

std::unique_ptr<SearchState> Request(const char* word, uint32_t flags) {
  auto r = std::make_unique<SearchState>();
  r->query.flags = flags;
  r->query.word1 = word;
  PrepareMatching(r.get());
  return r;
}

// The reference search of one stream, line by line with ReadTextLine (as the tests check it).
void SearchByLines(SearchState* state, std::FILE* file) {
  FileMatches matches(state, "/p");
  char line[kLineSize];
  int32_t number = 0;
  while (ReadTextLine(line, sizeof line, file))
    if (!matches.test(line, std::strlen(line), ++number)) return;
  matches.finish();
}

// Lines of C-like text, about 60 bytes each, without the word "needle_word".
std::string Text(size_t bytes) {
  static const char* words[] = {"int",    "return", "const", "size_t", "if",   "(x)", "{",
                                "}",      "for",    "char*", "static", "void", "=",   ";",
                                "buffer", "length", "while", "struct", "0",    "+="};
  std::mt19937 random(3);
  std::string text;
  while (text.size() < bytes) {
    std::string line;
    while (line.size() < 60) line += std::string(words[random() % 20]) + " ";
    text += line + "\n";
  }
  return text;
}

void BM_MatchLine(benchmark::State& state, const char* word, uint32_t flags) {
  auto r = Request(word, flags);
  const std::string text = Text(1 << 16);
  std::vector<std::string> lines;
  for (size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
    lines.push_back(text.substr(at, next - at));
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      benchmark::DoNotOptimize(
          MatchLine(r.get(), line.c_str(), r->query.word1.c_str(), r->shift1, r->query.flags));
      bytes += line.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_MatchLine, rare, "needle_word", 0);
BENCHMARK_CAPTURE(BM_MatchLine, common, "return", 0);
BENCHMARK_CAPTURE(BM_MatchLine, ignore_case, "needle_word", kIgnoreCase);
BENCHMARK_CAPTURE(BM_MatchLine, whole_word, "size", kWholeWord);
BENCHMARK_CAPTURE(BM_MatchLine, joker_star, "needle*word", kJoker);

void BM_MatchBlock(benchmark::State& state, const char* word) {
  auto r = Request(word, kBinary);
  const std::string block = Text(kBinaryBlockSize).substr(0, kBinaryBlockSize);
  const size_t n = std::strlen(word);
  for (auto _ : state) {
    size_t pos = 0;
    int found = 0;
    while (block.size() - pos >= n) {
      const int at = MatchBlock(r.get(), block.data() + pos, r->query.word1.c_str(), r->shift1,
                                r->query.flags, block.size() - pos);
      if (at < 0) break;
      ++found;
      pos += static_cast<size_t>(at) + n;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK_CAPTURE(BM_MatchBlock, rare, "needle_word");
BENCHMARK_CAPTURE(BM_MatchBlock, common, "return");

// One 8 MB buffer searched by blocks (with the prefilter) and line by line (the reference).
void BM_TextSearch(benchmark::State& state, const char* word, uint32_t flags, bool byLines) {
  const std::string text = Text(8 << 20);
  CountingSink sink;
  auto r = Request(word, flags);
  r->sink = &sink;
  TextSearch search;
  search.prepare(r.get());
  for (auto _ : state) {
    if (byLines) {
      std::FILE* f = ::fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
      SearchByLines(r.get(), f);
      std::fclose(f);
    } else {
      SearchTextBuffer(r.get(), text.data(), text.size(), "/p", search);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_TextSearch, rare_blocks, "needle_word", 0, false);
BENCHMARK_CAPTURE(BM_TextSearch, rare_lines, "needle_word", 0, true);
BENCHMARK_CAPTURE(BM_TextSearch, whole_word_blocks, "size", kWholeWord, false);
BENCHMARK_CAPTURE(BM_TextSearch, whole_word_lines, "size", kWholeWord, true);
BENCHMARK_CAPTURE(BM_TextSearch, common_blocks, "return", 0, false);

// Whole runs over a tree of `files` files of 200 lines, `matching` of them holding the word: the
// allocations of one run counted against its files and its matching lines.
void BM_RunSearch(benchmark::State& state, uint32_t flags) {
  const int files = static_cast<int>(state.range(0));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lyr_run_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "sub");
  const std::string text = Text(200 * 61);
  for (int f = 0; f < files; ++f) {
    std::ofstream out(dir / (f % 2 ? "sub" : ".") / ("f" + std::to_string(f) + ".c"));
    out << text;
    if (f % 4 == 0) out << "x = needle_word(1);\ny = needle_word(2);\n";
  }
  CountingSink sink;
  SearchQuery q;
  q.flags = flags | kRecurse;
  q.word1 = "needle_word";
  q.baseDir = (dir.string() + "/");
  q.excludeMask = lyr::kit::kDefaultExcludeMask;
  StopToken stop;
  long allocations = 0, runs = 0;
  for (auto _ : state) {
    sink.items = 0;
    const long before = lyr::bench::AllocationCount();
    RunSearch(q, sink, stop);
    allocations += lyr::bench::AllocationCount() - before;
    ++runs;
  }
  const double lines = static_cast<double>(sink.items - (files + 3) / 4);  // less the file items
  if (sink.items == 0) state.SkipWithError(sink.status.c_str());
  state.counters["allocs/run"] = static_cast<double>(allocations) / static_cast<double>(runs);
  state.counters["files"] = files;
  state.counters["matching lines"] = lines;
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_RunSearch, text, 0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunSearch, whole_word, kWholeWord)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
