// lyrgrep: the search engine in a terminal; prints what Print to file writes for the results.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lyrkit/masks.h"
#include "platform/dir_list.h"
#include "platform/paths.h"
#include "platform/temp_file.h"
#include "search/results_model.h"
#include "search/results_spool.h"
#include "search/search_query.h"
#include "search/search_run.h"

namespace {

using namespace lyr;

constexpr const char* kUsage =
    "usage: lyrgrep [-i] [-r] [-w] [-j] [-b] [-J N|--threads N] [-d DIR] [-m MASKS] [-x MASKS] "
    "[-l and|or|xor] WORD1 [WORD2]\n";

enum Exit { kMatched = 0, kNoMatch = 1, kUsageError = 2 };

// The command line as typed.
struct RawFlags {
  bool ignoreCase = false, recurse = false, wholeWord = false, joker = false, binary = false;
  std::string dir, masks, excludeMasks = kit::kDefaultExcludeMask, link = "and";
  bool dirGiven = false;
  std::vector<std::string> words;
  std::string threads;  // -J, --threads: empty for every core
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "lyrgrep: %s\n%s", message.c_str(), kUsage);
  return kUsageError;
}

// Parses the arguments; returns -1 on success, otherwise the exit code.
int Parse(int argc, char** argv, RawFlags& raw) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options || arg.size() < 2 || arg[0] != '-') {
      raw.words.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg == "--threads" || arg.rfind("--threads=", 0) == 0) {
      if (arg.size() > 9) {
        raw.threads = std::string(arg.substr(10));
      } else if (i + 1 < argc) {
        raw.threads = argv[++i];
      } else {
        return Fail("option --threads needs a value");
      }
      continue;
    }
    for (size_t k = 1; k < arg.size(); ++k) {
      const char c = arg[k];
      switch (c) {
        case 'i':
          raw.ignoreCase = true;
          continue;
        case 'r':
          raw.recurse = true;
          continue;
        case 'w':
          raw.wholeWord = true;
          continue;
        case 'j':
          raw.joker = true;
          continue;
        case 'b':
          raw.binary = true;
          continue;
        case 'd':
        case 'm':
        case 'x':
        case 'J':
        case 'l': {
          std::string value;
          if (k + 1 < arg.size()) {
            value = std::string(arg.substr(k + 1));
          } else if (i + 1 < argc) {
            value = argv[++i];
          } else {
            return Fail(std::string("option -") + c + " needs a value");
          }
          if (c == 'd') {
            raw.dir = value;
            raw.dirGiven = true;
          }
          if (c == 'm') raw.masks = value;
          if (c == 'x') raw.excludeMasks = value;
          if (c == 'l') raw.link = value;
          if (c == 'J') raw.threads = value;
          k = arg.size();
          continue;
        }
        default:
          return Fail(std::string("unknown option -") + c);
      }
    }
  }
  if (raw.words.empty() || raw.words.size() > 2) return Fail("one or two words are needed");
  return -1;
}

// The number of worker threads: -J N (1 to 1024), else one per core.
int Threads(const RawFlags& raw, int& threads) {
  if (raw.threads.empty()) {
    const unsigned cores = std::thread::hardware_concurrency();
    threads = cores == 0 ? 1 : static_cast<int>(std::min(cores, 1024u));
    return -1;
  }
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(raw.threads.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < 1 || n > 1024)
    return Fail("the number of threads is 1 to 1024, not " + raw.threads);
  threads = static_cast<int>(n);
  return -1;
}

// Builds the query as the search dialog does; returns -1 on success, otherwise the exit code.
int Validate(const RawFlags& raw, search::SearchQuery& query) {
  using namespace lyr::search;
  std::string dir = raw.dirGiven ? raw.dir : platform::CurrentDirectory();
  if (dir.empty()) return Fail("no base directory");
  dir = platform::WithSeparator(dir);
  if (dir.size() >= kPathSize) return Fail("the base directory is longer than 1023 characters");
  if (!platform::CanListDirectory(dir)) return Fail("Invalid path: " + dir);
  if (raw.masks.size() >= kPathSize || raw.excludeMasks.size() >= kPathSize)
    return Fail("a mask list is longer than 1023 characters");
  for (const std::string& w : raw.words) {
    if (w.size() > kMaxWordLength) return Fail("a word is longer than 50 characters: " + w);
  }
  uint8_t link;
  if (raw.link == "and")
    link = kLinkAnd;
  else if (raw.link == "or")
    link = kLinkOr;
  else if (raw.link == "xor")
    link = kLinkXor;
  else
    return Fail("the link is and, or or xor, not " + raw.link);

  const uint32_t flags = (raw.ignoreCase ? kIgnoreCase : 0u) | (raw.recurse ? kRecurse : 0u) |
                         (raw.wholeWord ? kWholeWord : 0u) | (raw.binary ? kBinary : 0u) |
                         (raw.joker ? kJoker : 0u);
  BuildSearchQuery(
      {dir, raw.masks, raw.excludeMasks, raw.words[0],
       raw.words.size() > 1 ? std::string_view(raw.words[1]) : std::string_view(), flags, link},
      query);
  return -1;
}

// The results of the run, as Print to file writes them. A file that could not be opened is
// named on stderr and skipped (its box is answered OK); any other box's message goes to stderr on
// one line.
template <class Base>
class CliSink : public Base {
 public:
  using Base::Base;
  void fileFailed(std::string_view path, std::error_code) override {
    std::fprintf(stderr, "lyrgrep: Can't open file ''%.*s'' !!! (skipped)\n",
                 static_cast<int>(path.size()), path.data());
  }
  int messageBox(std::string_view text, std::string_view, uint32_t style) override {
    if ((style & search::kMbOkCancel) != 0) return search::kIdOk;  // the skip question
    const std::string_view first = text.substr(0, text.find('\n'));
    std::fprintf(stderr, "lyrgrep: %.*s\n", static_cast<int>(first.size()), first.data());
    return search::kIdOk;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  RawFlags raw;
  if (const int code = Parse(argc, argv, raw); code >= 0) return code;
  search::SearchQuery query;
  if (const int code = Validate(raw, query); code >= 0) return code;
  int threads = 1;
  if (const int code = Threads(raw, threads); code >= 0) return code;

  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  search::StopToken stop;
  search::SearchCounts counts;
  bool written;
  if (std::FILE* spool = platform::OpenTempFile()) {
    // The usual way: the results go through a temporary file, never all in memory.
    // The header goes out at once, unless the output is a file the run may be reading.
    struct stat st;
    const bool regular = ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
    CliSink<search::SpoolSink> sink(stdout, spool, !regular);
    counts = search::RunSearch(query, sink, stop, threads);
    written = sink.finish() && std::fflush(stdout) == 0;
    const int error = errno;
    std::fclose(spool);
    errno = error;
  } else {
    search::ResultsModel model;
    CliSink<search::ModelSink> sink(model);
    counts = search::RunSearch(query, sink, stop, threads);
    written = search::WriteModelText(stdout, sink) && std::fflush(stdout) == 0;
  }
  if (!written) {
    if (errno == EPIPE) return kMatched;  // the reader has gone: a quiet, successful end
    std::perror("lyrgrep: write error");
    return kUsageError;
  }
  return counts.matchCount > 0 ? kMatched : kNoMatch;
}
