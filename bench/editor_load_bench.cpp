// How fast an editor window's file becomes highlighted runs: the highlighting reader over a file,
// the RTF reader over its stream, and the conversion of a keyword-dense line.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "editor/c_highlight.h"
#include "editor/editor_stream.h"
#include "editor/editor_window.h"
#include "platform/ui/rtf_reader.h"

namespace {

// About 2 MB of C-like text.
std::string SampleText() {
  // Braces and backslashes are control characters in RTF, so the sample carries some of both, next
  // to keywords, numbers and a character literal.
  const std::string block =
      "static int count_words(const char *s, unsigned long n) {\n"
      "  int words = 0; /* {braces} and \\backslashes\\ */\n"
      "  for (unsigned long i = 0; i < n; ++i) if (s[i] == ' ') words++;\n"
      "  while (n--) { my_int = then_value; }\n"
      "  return words;\n"
      "}\n\n";
  std::string text;
  while (text.size() < 2 * 1024 * 1024) text += block;
  return text;
}

struct SampleFile {
  SampleFile() {
    // mkstemp writes the chosen name over the six X's, so this is a writable array, and path is
    // copied from it only after the call.
    char name[] = "/tmp/lyr-editor-bench-XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    const std::string text = SampleText();
    size = text.size();
    if (fd >= 0) {
      (void)!write(fd, text.data(), text.size());
      close(fd);
    }
  }
  ~SampleFile() { unlink(path.c_str()); }
  std::string path;
  size_t size = 0;
};

std::string Stream(const std::string& path) {
  lyr::editor::EditorWindow e;
  e.stream = std::fopen(path.c_str(), "rb");
  std::string out;
  char buffer[4096];
  // The reader reports through done how many bytes of buffer it filled. A non-zero return or a
  // count of 0 ends the loop, and output is appended by that count, not up to a NUL.
  long done = 0;
  while (lyr::editor::HighlightReader(&e, buffer, sizeof buffer, &done) == 0 && done > 0)
    out.append(buffer, static_cast<size_t>(done));
  return out;
}

void BM_HighlightReader(benchmark::State& state) {
  SampleFile file;
  for (auto _ : state) benchmark::DoNotOptimize(Stream(file.path));
  // The rate counts bytes of source text, whereas BM_ReadRtf counts bytes of the RTF made from it,
  // so the two rates have different bases.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_HighlightReader)->Unit(benchmark::kMillisecond);

void BM_ReadRtf(benchmark::State& state) {
  SampleFile file;
  const std::string rtf = Stream(file.path);
  for (auto _ : state) benchmark::DoNotOptimize(lyr::ui::ReadRtf(rtf));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

void BM_ConvertLongKeywordLine(benchmark::State& state) {
  // Seven bytes a turn: the 143rd turn passes 1000, so the line is 1001 bytes long.
  std::string line;
  while (line.size() < 1000) line += "int x; ";
  for (auto _ : state) {
    std::string out;
    lyr::editor::ConvertLine(line, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ConvertLongKeywordLine);

}  // namespace
