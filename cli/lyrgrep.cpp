// lyrgrep: the search engine in a terminal; prints what Print to file writes for the results.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/grep_printer.h"
#include "cli/input_search.h"
#include "cli/options.h"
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

enum Exit { kMatched = 0, kNoMatch = 1, kTrouble = 2 };

enum OptionId {  // the rows of the option table
  OptIgnoreCase,
  OptRecurse,
  OptWholeWord,
  OptJoker,
  OptBinary,
  OptFollowLinks,
  OptWord2,
  OptLink,
  OptDir,
  OptMask,
  OptExclude,
  OptThreads,
  OptFormat,
  OptCount,
  OptFilesWithMatches,
  OptNull,
  OptColor,
  OptHelp = cli::kHelpOption,
  OptVersion = cli::kVersionOption,
};

constexpr cli::Option kOptions[] = {
    {OptIgnoreCase, 'i', "ignore-case", "", "ignore case (ASCII letters)"},
    {OptRecurse, 'r', "recurse", "",
     "search the subdirectories too (not those beginning with '.')"},
    {OptFollowLinks, 0, "follow-links", "",
     "follow links to directories and files outside the directory\n(not followed by default: "
     "each is named on stderr)"},
    {OptWholeWord, 'w', "word", "", "whole word: a match touches no word character on either side"},
    {OptJoker, 'j', "joker", "", "joker: in a word, '?' stands for one byte, '*' for any run"},
    {OptBinary, 'b', "binary", "", "binary: the byte offsets of WORD1 instead of lines"},
    {OptWord2, 'W', "word2", "WORD2", "a second word, combined with WORD1 as --link says"},
    {OptLink, 0, "link", "and|or|xor",
     "how the two words combine (default: and): both on a line,\neither, or exactly one"},
    {OptDir, 'd', "dir", "DIR", "search DIR, as a PATH (before the PATHs)"},
    {OptMask, 'm', "mask", "MASKS", "the masks of the files to search (default: every file)"},
    {OptExclude, 'x', "exclude", "MASKS",
     "the masks of the files left out (default: \"*.exe *.dll *.com\n*.tmp *.dat\"; "
     "an empty list leaves every file out: -x ';' none)"},
    {OptThreads, 'J', "threads", "N", "search on N threads, 1 to 1024 (default: one per core)"},
    {OptFormat, 0, "format", "print|grep",
     "print: what Print to file writes (the default); grep:\nPATH:LINE:TEXT lines "
     "(PATH:OFFSET: in binary mode)"},
    {OptCount, 'c', "count", "", "grep format: PATH:COUNT for each file with a match"},
    {OptFilesWithMatches, 'l', "files-with-matches", "",
     "grep format: the path of each file with a match"},
    {OptNull, '0', "null", "", "grep format: a zero byte after each path in place of ':'"},
    {OptColor, 0, "color", "WHEN",
     "grep format: mark paths, numbers and matches: auto (the\ndefault: on a terminal), "
     "always or never",
     true},
    {OptHelp, 'h', "help", "", "print this help and exit"},
    {OptVersion, 0, "version", "", "print the version and exit"},
};

constexpr cli::Tool kTool = {
    "lyrgrep",
    "[OPTION]... WORD1 [PATH]...\n",
    "Searches the files of each PATH (a directory, or a file) for WORD1, or for two words\n"
    "combined as --link says, and prints the results. '-' or no PATH with a pipe on standard\n"
    "input searches standard input; no PATH otherwise searches the current directory.\n",
    kOptions,
    "exit status: 0 a line or offset matched, 1 none did, 2 a usage error or a file or\n"
    "directory that could not be read (also when something matched), 130 interrupted.\n",
};

enum class Format { kPrint, kGrep };

constexpr const char* kLinkNotFollowed =
    "a link out of the directory, not followed (--follow-links follows it)";

// The command line as typed.
struct RawFlags {
  bool ignoreCase = false, recurse = false, wholeWord = false, joker = false, binary = false;
  bool followLinks = false;
  std::string masks, excludeMasks = kit::kDefaultExcludeMask, link = "and";
  std::string word1, word2;
  std::vector<std::string> paths;
  std::string threads;  // -J, --threads: empty for every core
  std::string format = "print", color = "auto";
  bool count = false, filesWithMatches = false, null = false, colorGiven = false;
};

// Sorts the parsed options into the flags; returns -1 on success, otherwise the exit code.
int Parse(int argc, char** argv, RawFlags& raw) {
  const cli::ParsedArguments parsed = cli::ParseArguments(kTool, argc, argv);
  if (!parsed.error.empty()) return cli::UsageError(kTool, parsed.error);
  std::vector<std::string> dirs;
  for (const cli::GivenOption& o : parsed.options) {
    switch (o.id) {
      case OptHelp:
        std::fputs(cli::HelpText(kTool).c_str(), stdout);
        return kMatched;
      case OptVersion:
        std::fputs(cli::VersionText(kTool).c_str(), stdout);
        return kMatched;
      case OptIgnoreCase:
        raw.ignoreCase = true;
        break;
      case OptRecurse:
        raw.recurse = true;
        break;
      case OptWholeWord:
        raw.wholeWord = true;
        break;
      case OptJoker:
        raw.joker = true;
        break;
      case OptBinary:
        raw.binary = true;
        break;
      case OptFollowLinks:
        raw.followLinks = true;
        break;
      case OptWord2:
        raw.word2 = o.value;
        break;
      case OptLink:
        raw.link = o.value;
        break;
      case OptDir:
        dirs.push_back(o.value);
        break;
      case OptMask:
        raw.masks = o.value;
        break;
      case OptExclude:
        raw.excludeMasks = o.value;
        break;
      case OptThreads:
        raw.threads = o.value;
        break;
      case OptFormat:
        raw.format = o.value;
        break;
      case OptCount:
        raw.count = true;
        break;
      case OptFilesWithMatches:
        raw.filesWithMatches = true;
        break;
      case OptNull:
        raw.null = true;
        break;
      case OptColor:
        raw.color = o.value.empty() ? "auto" : o.value;
        raw.colorGiven = true;
        break;
    }
  }
  if (parsed.operands.empty()) return cli::UsageError(kTool, "a word to search for is needed");
  raw.word1 = parsed.operands[0];
  raw.paths = std::move(dirs);
  raw.paths.insert(raw.paths.end(), parsed.operands.begin() + 1, parsed.operands.end());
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
    return cli::UsageError(kTool, "the number of threads is 1 to 1024, not " + raw.threads);
  threads = static_cast<int>(n);
  return -1;
}

// What is printed and how.
struct Output {
  Format format = Format::kPrint;
  cli::GrepStyle style;
};

// Builds the query as the search dialog does (the base directory comes with each input) and the
// output; returns -1 on success, otherwise the exit code.
int Validate(const RawFlags& raw, search::SearchQuery& query, Output& output) {
  using namespace lyr::search;
  if (raw.masks.size() >= kPathSize || raw.excludeMasks.size() >= kPathSize)
    return cli::UsageError(kTool, "a mask list is longer than 1023 characters");
  for (const std::string* w : {&raw.word1, &raw.word2}) {
    if (w->size() > kMaxWordLength)
      return cli::UsageError(kTool, "a word is longer than 50 characters: " + *w);
  }
  uint8_t link;
  if (raw.link == "and")
    link = kLinkAnd;
  else if (raw.link == "or")
    link = kLinkOr;
  else if (raw.link == "xor")
    link = kLinkXor;
  else
    return cli::UsageError(kTool, "the link is and, or or xor, not " + raw.link);
  if (raw.format == "grep")
    output.format = Format::kGrep;
  else if (raw.format != "print")
    return cli::UsageError(kTool, "the format is print or grep, not " + raw.format);
  if (raw.color != "auto" && raw.color != "always" && raw.color != "never")
    return cli::UsageError(kTool, "--color is auto, always or never, not " + raw.color);
  if (output.format != Format::kGrep) {
    const char* alone = raw.count              ? "-c (--count)"
                        : raw.filesWithMatches ? "-l (--files-with-matches)"
                        : raw.null             ? "-0 (--null)"
                        : raw.colorGiven       ? "--color"
                                               : nullptr;
    if (alone) return cli::UsageError(kTool, std::string(alone) + " goes with --format=grep");
  }
  if (raw.count && raw.filesWithMatches)
    return cli::UsageError(kTool, "-c (--count) and -l (--files-with-matches) exclude each other");
  output.style.show = raw.count              ? cli::GrepStyle::Show::kCount
                      : raw.filesWithMatches ? cli::GrepStyle::Show::kFiles
                                             : cli::GrepStyle::Show::kLines;
  output.style.null = raw.null;
  if (raw.color == "always") {
    output.style.color = true;
  } else if (raw.color == "auto") {
    const char* term = std::getenv("TERM");
    const char* noColor = std::getenv("NO_COLOR");
    output.style.color =
        ::isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0 && !(noColor && *noColor);
  }

  const uint32_t flags = (raw.ignoreCase ? kIgnoreCase : 0u) | (raw.recurse ? kRecurse : 0u) |
                         (raw.wholeWord ? kWholeWord : 0u) | (raw.binary ? kBinary : 0u) |
                         (raw.joker ? kJoker : 0u) | (raw.followLinks ? kFollowLinks : 0u);
  if (!BuildSearchQuery({"", raw.masks, raw.excludeMasks, raw.word1, raw.word2, flags, link},
                        query))
    return cli::UsageError(kTool, "a word is longer than 50 characters");  // measured above
  if (raw.binary && !raw.word2.empty())
    cli::Complain(kTool, "warning: word 2 is not searched in binary mode (only WORD1)");
  return -1;
}

// A user's interrupt (or SIGTERM) abandons the run at once; the tool then ends by that signal.
// A second one ends the tool at once. The descriptor of a pipe being read is closed, so that a
// read waiting on it returns.
lyr::search::StopToken g_stop;
volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_streamFd = -1;
extern "C" void OnSignal(int signal) {
  g_signal = signal;
  g_stop.abandon();
  const int fd = g_streamFd;
  g_streamFd = -1;
  if (fd >= 0) ::close(fd);
}

// A signal ignored when the tool started (a background job's SIGINT) stays ignored.
void CatchSignals() {
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND;
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction before = {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

// The failures of a run: each named on stderr as "lyrgrep: PATH: reason", and each counts as
// trouble. The run is given no failure policy, so a file that cannot be opened is skipped. A run
// without memory for its buffers (or without its temporary list of files) is trouble too; the
// caller names its input.
template <class Base>
class CliSink : public Base {
 public:
  using Base::Base;
  void fileFailed(std::string_view path, std::error_code reason) override {
    cli::Complain(kTool, path, reason.message());
    trouble = true;
  }
  void fileReadFailed(std::string_view path, std::error_code reason) override {
    cli::Complain(kTool, path, reason.message());
    trouble = true;
  }
  void runEnded(search::RunEnd end, const search::SearchCounts& counts) override {
    ended = end;
    if (end == search::RunEnd::kNoMemory || end == search::RunEnd::kNoListFile) trouble = true;
    Base::runEnded(end, counts);
  }
  void directoryFailed(std::string_view path, std::error_code reason) override {
    if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    cli::Complain(kTool, path, reason.message());
    trouble = true;
  }
  void linkSkipped(std::string_view path) override { cli::Complain(kTool, path, kLinkNotFollowed); }
  void pathTooLong(std::string_view directory, std::string_view name) override {
    cli::Complain(kTool, std::string(directory) + std::string(name), search::kTooLongText);
    trouble = true;
  }
  bool trouble = false;
  search::RunEnd ended = search::RunEnd::kCompleted;
};

// Names `in` when its run could not search it: no memory for the buffers, or no temporary list.
template <class Sink>
void NameUnsearched(const Sink& sink, const std::string& path) {
  if (sink.ended == search::RunEnd::kNoMemory)
    cli::Complain(kTool, path, std::strerror(ENOMEM));
  else if (sink.ended == search::RunEnd::kNoListFile)
    cli::Complain(kTool, path, search::kNoListFileText);
}

// One place to search: a directory (searched by RunSearch), or one file or standard input
// (searched by SearchInput, open at `fd`).
struct Input {
  std::string path;
  bool directory = false;
  int fd = -1;
  std::string why;  // why it cannot be searched
};

// What searching one input gave.
struct Outcome {
  bool matched = false;
  bool trouble = false;
  bool writeFailed = false;  // errno says why
};

template <class Sink>
search::SearchCounts Search(const Input& in, search::SearchQuery& query, Sink& sink, int threads) {
  if (in.directory) {
    query.baseDir = in.path;
    return search::RunSearch(query, sink, g_stop, threads);
  }
  return cli::SearchInput(query, in.fd, in.path.c_str(), sink, g_stop, threads);
}

// The default output: Print to file's text for the input.
Outcome PrintResults(const Input& in, search::SearchQuery& query, int threads) {
  Outcome outcome;
  search::SearchCounts counts;
  bool written;
  if (std::FILE* spool = platform::OpenTempFile()) {
    // The usual way: the results go through a temporary file, never all in memory.
    static char spoolBuffer[1 << 18];
    std::setvbuf(spool, spoolBuffer, _IOFBF, sizeof spoolBuffer);
    // The header goes out at once, unless the output is a file the run may be reading.
    struct stat st;
    const bool regular = ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
    CliSink<search::SpoolSink> sink(stdout, spool, !regular);
    counts = Search(in, query, sink, threads);
    NameUnsearched(sink, in.path);
    written = (g_signal != 0 || sink.finish()) && std::fflush(stdout) == 0;
    outcome.trouble = sink.trouble;
    const int error = errno;
    std::fclose(spool);
    errno = error;
  } else {
    search::ResultsModel model;
    CliSink<search::ModelSink> sink(model);
    counts = Search(in, query, sink, threads);
    NameUnsearched(sink, in.path);
    written = (g_signal != 0 || search::WriteModelText(stdout, sink)) && std::fflush(stdout) == 0;
    outcome.trouble = sink.trouble;
  }
  outcome.matched = counts.matchCount > 0;
  outcome.writeFailed = !written;
  return outcome;
}

// --format=grep: the results as they come.
Outcome PrintGrepResults(const Input& in, search::SearchQuery& query, int threads,
                         cli::GrepStyle style) {
  Outcome outcome;
  CliSink<cli::GrepPrinter> sink(stdout, query, style);
  const search::SearchCounts counts = Search(in, query, sink, threads);
  NameUnsearched(sink, in.path);
  outcome.trouble = sink.trouble;
  outcome.matched = counts.matchCount > 0;
  if (sink.failed()) {
    errno = sink.error();
    outcome.writeFailed = true;
  } else {
    outcome.writeFailed = std::fflush(stdout) != 0;
  }
  return outcome;
}

// OpenInput's part: false with `why` set when `path` cannot be searched.
bool OpenPath(const std::string& path, Input& in) {
  in.path = path;
  if (path == "-") {
    in.path = "(standard input)";
    in.fd = STDIN_FILENO;
    return true;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    in.why = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    in.path = platform::WithSeparator(path);
    in.directory = true;
    if (in.path.size() >= search::kPathSize) {
      in.why = "the directory is longer than 1023 characters";
      return false;
    }
    platform::DirListing listing(in.path);
    if (!listing.ok()) {
      in.why = listing.error().message();
      return false;
    }
    return true;
  }
  in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in.fd < 0) {
    in.why = std::strerror(errno);
    return false;
  }
  return true;
}

// Finds out what `path` is and opens it; false (named on stderr, unless an interrupt came) when
// it cannot be searched.
bool OpenInput(const std::string& path, Input& in) {
  if (!OpenPath(path, in)) {
    if (g_signal == 0) cli::Complain(kTool, path, in.why);
    return false;
  }
  return true;
}

bool StdinIsPipe() {
  struct stat st;
  return ::fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

int Main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  RawFlags raw;
  if (const int code = Parse(argc, argv, raw); code >= 0) return code;
  search::SearchQuery query;
  Output output;
  if (const int code = Validate(raw, query, output); code >= 0) return code;
  int threads = 1;
  if (const int code = Threads(raw, threads); code >= 0) return code;

  // No PATH: standard input when it is a pipe, else the current directory (given as "./" to
  // the grep format, which then prints the paths below it as grep does).
  std::vector<std::string> paths = raw.paths;
  if (paths.empty()) {
    if (StdinIsPipe()) {
      paths.push_back("-");
    } else if (output.format == Format::kGrep) {
      paths.push_back("./");
      output.style.dropPrefix = 2;
    } else {
      const std::string cwd = platform::CurrentDirectory();
      if (cwd.empty()) return cli::UsageError(kTool, "no base directory");
      paths.push_back(cwd);
    }
  }

  static char outBuffer[1 << 16];
  if (output.format == Format::kGrep && ::isatty(STDOUT_FILENO))
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
  else
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  CatchSignals();

  bool matched = false, trouble = false;
  for (const std::string& path : paths) {
    if (g_signal != 0) break;
    Input in;
    if (!OpenInput(path, in)) {
      trouble = true;
      continue;
    }
    struct stat st;
    const bool stream = !in.directory && ::fstat(in.fd, &st) == 0 && !S_ISREG(st.st_mode);
    if (stream) g_streamFd = in.fd;
    const Outcome outcome = output.format == Format::kGrep
                                ? PrintGrepResults(in, query, threads, output.style)
                                : PrintResults(in, query, threads);
    const int error = errno;
    g_streamFd = -1;
    if (in.fd > STDIN_FILENO) ::close(in.fd);
    matched |= outcome.matched;
    trouble |= outcome.trouble;
    if (outcome.writeFailed && g_signal == 0) {
      if (error == EPIPE) return kMatched;  // the reader has gone: a quiet, successful end
      cli::Complain(kTool, std::string("write error: ") + std::strerror(error));
      return kTrouble;
    }
  }
  std::fflush(stdout);
  if (const int signal = g_signal; signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  if (trouble) return kTrouble;
  return matched ? kMatched : kNoMatch;
}

}  // namespace

int main(int argc, char** argv) {
  // The search holds no more of a line than its window, so memory runs short only where a
  // process can hardly run at all: said, never a silent end.
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    cli::Complain(kTool, std::strerror(ENOMEM));
    return kTrouble;
  }
}
