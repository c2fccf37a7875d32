// The replace engine on memory and on files: bytes per second, and allocations per line and file.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "bench/support/allocation_count.h"
#include "replace/replace_engine.h"
#include "replace/replace_sink.h"
#include "replace/replace_walk.h"
#include "replace/script.h"
#include "replace/script_file.h"

namespace {

using namespace lyr::replace;

// Source-like text: lines of 20 to 100 bytes, "foo" in most of them.
std::string Corpus(size_t bytes) {
  static const char* words[] = {"int",   "char", "return", "foo",  "static", "foo_bar", "value",
                                "count", "Foo",  "buffer", "food", "line",   "next",    "foo2"};
  std::string text;
  // The fixed seed gives the same text on every run, so that results can be compared. The
  // multiplication wraps as unsigned arithmetic.
  unsigned seed = 12345;
  while (text.size() < bytes) {
    // 3 to 16 words a line: the shifted value is at most 65535, so the remainder is 0 to 13. The
    // upper bits are used because the low bits of such a generator repeat after short periods.
    const int n = 3 + static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 14;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245 + 12345;
      text += words[(seed >> 16) % (sizeof words / sizeof *words)];
      text += ' ';
    }
    text += '\n';
  }
  return text;
}

// The same words in lines of about `lineBytes` bytes (the line feeds in between become blanks).
std::string LongLines(size_t bytes, size_t lineBytes) {
  std::string text = Corpus(bytes);
  size_t last = 0;
  // A line feed stays only if it is at least `lineBytes` past the last one kept, so lines come out
  // slightly longer than asked. The final line feed can become a blank too, which leaves the last
  // line unterminated.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && i - last < lineBytes)
      text[i] = ' ';
    else if (text[i] == '\n')
      last = i;
  return text;
}

struct NullSink : ReplaceSink {
  void runEnded(const RunOutcome&) override {}
};

// The mode goes both into the request and to the script reader, so the rules are read for the mode
// they run under. '>' parts the word from its replacement.
std::unique_ptr<ReplaceRequest> Request(uint32_t mode, uint32_t options, const char* script) {
  auto request = std::make_unique<ReplaceRequest>();
  request->options = options;
  request->mode = mode;
  request->rules = ReadReplaceScript(ScriptLines(script), mode, '>').value();
  return request;
}

// `lineBytes` 0: source-like lines; else lines of about that many bytes.
void Text(benchmark::State& state, uint32_t mode, uint32_t options, const char* script,
          size_t lineBytes = 0) {
  const std::string input = lineBytes == 0 ? Corpus(8 << 20) : LongLines(8 << 20, lineBytes);
  // Counted before the timed loop, as the divisor of allocs/line. An unterminated last line is not
  // in it.
  const long lines = static_cast<long>(std::count(input.begin(), input.end(), '\n'));
  auto request = Request(mode, options, script);
  FileWork work;
  if (!work.reserve()) state.SkipWithError("no memory for the work areas");
  std::string output;
  // Twice the input is set aside before counting starts, so a result up to that size does not make
  // the string grow inside the loop.
  output.reserve(input.size() * 2);
  // The line areas take the size of the longest line.
  if (!ReplaceInText(*request, work, input, output)) state.SkipWithError("no memory for a line");
  long allocations = 0;
  for (auto _ : state) {
    // The counter is read right around the call, which keeps allocations made elsewhere out of the
    // sum.
    const long before = lyr::bench::AllocationCount();
    benchmark::DoNotOptimize(ReplaceInText(*request, work, input, output).ok());
    allocations += lyr::bench::AllocationCount() - before;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["allocs/line"] =
      static_cast<double>(allocations) / static_cast<double>(lines * state.iterations());
}

BENCHMARK_CAPTURE(Text, replace_literal, ReplaceWords, 0, "foo>bar")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Text, replace_whole_word_ignore_case, ReplaceWords,
                  kReplaceWholeWord | kReplaceIgnoreCase, "foo>bar")
    ->Unit(benchmark::kMillisecond);
// No corpus word contains "zzz", so this is the cost of looking without replacing.
BENCHMARK_CAPTURE(Text, replace_no_match, ReplaceWords, 0, "zzz>bar")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Text, replace_three_rules, ReplaceWords, 0, "foo>bar\r\nint>long\r\nline>row")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Text, remove_line, RemoveLine, 0, "foo_bar")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Text, add_line_after, AddLineAfter, 0, "food>// fed")
    ->Unit(benchmark::kMillisecond);
// Lines of a megabyte: the line areas grow once (before the count), then are reused.
BENCHMARK_CAPTURE(Text, replace_megabyte_lines, ReplaceWords, kReplaceIgnoreCase, "foo>bar",
                  size_t{1} << 20)
    ->Unit(benchmark::kMillisecond);

// Whole files of 64 KiB, rewritten on each pass (the word goes back and forth).
void Files(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "lyr-replace-engine-bench";
  std::filesystem::create_directories(dir);
  const std::string content = Corpus(64 << 10);
  constexpr int kFiles = 64;
  for (int i = 0; i < kFiles; ++i)
    std::ofstream(dir / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << content;
  const std::string directory = dir.string() + "/";
  // Both words have three bytes, so the files keep their size and the byte count below holds for
  // each pass. The text itself settles after one round: foo_bar becomes bar_bar, then foo_foo,
  // then bar_bar again.
  auto there = Request(ReplaceWords, 0, "foo>bar");
  auto back = Request(ReplaceWords, 0, "bar>foo");
  NullSink sink;
  RunState thereRun(*there), backRun(*back);
  thereRun.sink = backRun.sink = &sink;
  // The names are built ahead of the loop so that their strings do not count as allocations of the
  // engine.
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) names.push_back("f" + std::to_string(i) + ".txt");
  long allocations = 0;
  bool forth = true;
  for (auto _ : state) {
    // The direction changes with each pass. Repeating foo>bar would find nothing left to replace
    // from the second pass on, and the rewriting would go unmeasured.
    RunState& run = forth ? thereRun : backRun;
    forth = !forth;
    const long before = lyr::bench::AllocationCount();
    for (const auto& name : names) ReplaceInFile(run, directory, name);
    allocations += lyr::bench::AllocationCount() - before;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFiles * content.size()));
  state.counters["allocs/file"] =
      static_cast<double>(allocations) / static_cast<double>(kFiles * state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(Files)->Unit(benchmark::kMillisecond);

}  // namespace
