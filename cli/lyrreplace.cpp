// lyrreplace: rewrites the files of a directory tree by a replace script, from the command line.
#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "lyrkit/masks.h"
#include "platform/fixed_text.h"
#include "platform/paths.h"
#include "replace/replace_pool.h"
#include "replace/replace_request.h"
#include "replace/replace_run.h"
#include "replace/replace_sink.h"
#include "replace/script.h"
#include "replace/script_file.h"

namespace {

using namespace lyr::replace;

constexpr int kExitOk = 0;
constexpr int kExitNotAll = 1;  // the run went to its end, but some files were not processed
constexpr int kExitBadInput = 2;
constexpr int kExitRunError = 3;
constexpr size_t kScriptLimit = size_t{1} << 24;  // a script file of up to 16 MiB is read whole

const char kUsage[] =
    "usage: lyrreplace -M replace|remove|after|offset -s SCRIPT [-i] [-r] [-w] [-k]\n"
    "                  [-m MASKS] [-x MASKS] [-t SEP] [-J N|--threads N] [--follow-links] DIR\n"
    "  -M MODE    replace: WORD1>WORD2 replaces every WORD1; remove: WORD removes the lines\n"
    "             holding it; after: WORD>LINE adds LINE after them; offset: OFF>LINE adds LINE\n"
    "             after the first OFF lines\n"
    "  -s SCRIPT  the script file, one rule a line\n"
    "  -i         ignore case    -r  recurse    -w  whole word\n"
    "  -k         keep the old content of every changed file in FILE.bak\n"
    "  -m MASKS   file masks (default: every file); -x MASKS: masks of files left out\n"
    "             (default: \"*.exe *.dll *.com *.tmp *.dat\")\n"
    "  -t SEP     the separator of the two parts of a rule (default \">\")\n"
    "  -J N, --threads N  rewrite on N threads (1 to 1024; default: one per core)\n"
    "  --follow-links  rewrite the files that links point to outside DIR (the links stay)\n"
    "exit status: 0 done or stopped, 1 some files or directories not processed (each named\n"
    "             on stderr), 2 bad arguments or script, 3 DIR could not be listed\n";

// A user's interrupt stops the run after the current file, like the Stop command.
std::atomic<ReplaceStatus>* g_status = nullptr;
extern "C" void OnInterrupt(int) {
  if (g_status) g_status->store(ReplaceStatus::UserStop);
}

// Prints the title and the log lines, one per line; declines once stdout is gone. A file or a
// directory that could not be processed is also named on stderr with its reason.
class PrintingSink : public ReplaceSink {
 public:
  bool logLine(std::string_view line) override { return print(line); }
  bool setTitle(std::string_view text) override { return print(text); }
  bool setStatusText(std::string_view) override { return !broken; }
  bool fileFailed(std::string_view path, std::error_code reason) override {
    return named(path, reason);
  }
  bool directoryFailed(std::string_view path, std::error_code reason) override {
    return named(path, reason);
  }
  bool named(std::string_view path, std::error_code reason) {
    std::fprintf(stderr, "lyrreplace: %.*s: %s\n", static_cast<int>(path.size()), path.data(),
                 reason.message().c_str());
    return !broken;
  }
  int messageBox(std::string_view text, std::string_view, uint32_t) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return kIdOk;
  }
  bool print(std::string_view text) {
    if (broken) return false;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fputc('\n', stdout) == EOF)
      broken = true;
    return !broken;
  }
  bool broken = false;
};

int Fail(const char* text) {
  std::fprintf(stderr, "lyrreplace: %s\n", text);
  return kExitBadInput;
}

bool ModeFromName(std::string_view name, uint32_t& mode) {
  if (name == "replace")
    mode = ReplaceWords;
  else if (name == "remove")
    mode = RemoveLine;
  else if (name == "after")
    mode = AddLineAfter;
  else if (name == "offset")
    mode = AddAtOffset;
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t mode = 0;
  uint32_t options = 0;
  bool keep = false;
  std::string script, mask, exclude = lyr::kit::kDefaultExcludeMask, separator = ">";
  bool haveMode = false;
  bool followLinks = false;
  constexpr int kFollowLinks = 256;
  int threads = 0;  // -J, --threads: 0 for one per core
  static const struct option kLong[] = {{"follow-links", no_argument, nullptr, kFollowLinks},
                                        {"threads", required_argument, nullptr, 'J'},
                                        {nullptr, 0, nullptr, 0}};
  ::opterr = 0;  // the messages name the tool, not argv[0]
  int c;
  while ((c = ::getopt_long(argc, argv, "M:s:irwkm:x:t:J:h", kLong, nullptr)) != -1) {
    switch (c) {
      case kFollowLinks:
        followLinks = true;
        break;
      case 'M':
        if (!ModeFromName(optarg, mode)) return Fail("-M takes replace, remove, after or offset");
        haveMode = true;
        break;
      case 's':
        script = optarg;
        break;
      case 'i':
        options |= kReplaceIgnoreCase;
        break;
      case 'r':
        options |= kReplaceRecurse;
        break;
      case 'w':
        options |= kReplaceWholeWord;
        break;
      case 'k':
        keep = true;
        break;
      case 'm':
        mask = optarg;
        break;
      case 'x':
        exclude = optarg;
        break;
      case 't':
        separator = optarg;
        break;
      case 'J': {
        char* end = nullptr;
        const long n = std::strtol(optarg, &end, 10);
        if (end == optarg || *end != '\0' || n < 1 || n > kMaxThreads)
          return Fail((std::string("the number of threads is 1 to 1024, not ") + optarg).c_str());
        threads = static_cast<int>(n);
        break;
      }
      case 'h':
        std::fputs(kUsage, stdout);
        return kExitOk;
      default:
        if (::optopt != 0 && c == '?')
          std::fprintf(
              stderr, "lyrreplace: %s -%c\n",
              std::strchr("MsmxtJ", ::optopt) ? "missing the argument of" : "unknown option",
              ::optopt);
        else
          std::fprintf(stderr, "lyrreplace: unknown option %s\n", argv[::optind - 1]);
        std::fputs(kUsage, stderr);
        return kExitBadInput;
    }
  }
  if (!haveMode || script.empty() || optind + 1 != argc) {
    std::fputs(kUsage, stderr);
    return kExitBadInput;
  }
  if (separator.empty()) return Fail("the word separator is empty: give one character with -t");
  if (separator.size() != 1) return Fail("the word separator is one character (-t)");
  const std::string dir = lyr::platform::WithSeparator(argv[optind]);

  if (std::FILE* f = std::fopen(script.c_str(), "r")) {
    std::fclose(f);
  } else {
    const std::string text = "cannot read the script " + script + ": " + std::strerror(errno);
    return Fail(text.c_str());
  }
  const std::vector<std::string> lines =
      ScriptLines(LoadScriptFile(script, kScriptLimit).value_or(std::string()));
  PrintingSink sink;
  const uint32_t count = CheckReplaceScript(lines, mode, separator[0], sink);
  if (count == 0) return kExitBadInput;

  auto request = CreateReplaceRequest(options, count);
  if (!request || !request->rules) return Fail("not Enough memory");
  request->mode = mode;
  ParseReplaceScript(lines, mode, separator[0], request->rules.get(), count);
  if (!lyr::platform::CopyText(request->fileMask, sizeof request->fileMask, mask))
    return Fail("the file mask (-m) is longer than 1023 characters");
  if (!lyr::platform::CopyText(request->excludeMask, sizeof request->excludeMask, exclude))
    return Fail("the exclusion mask (-x) is longer than 1023 characters");
  if (!lyr::platform::CopyText(request->baseDir, sizeof request->baseDir, dir))
    return Fail("the directory is longer than 1023 characters");
  request->sink = &sink;
  request->keepBackup = [keep] { return keep; };
  request->followLinks = followLinks;
  request->threads = threads > 0 ? threads : ThreadsOnEveryCore();

  ::signal(SIGPIPE, SIG_IGN);
  g_status = &request->status;
  struct sigaction stop = {};
  stop.sa_handler = OnInterrupt;
  ::sigaction(SIGINT, &stop, nullptr);
  ::sigaction(SIGTERM, &stop, nullptr);

  const ReplaceStatus result = RunReplace(*request);
  sink.print(request->lineBuffer);
  std::fflush(stdout);
  g_status = nullptr;
  if (result != ReplaceStatus::Running && result != ReplaceStatus::UserStop) return kExitRunError;
  const bool all = request->failedFiles.load() == 0 && request->failedDirectories.load() == 0;
  return all ? kExitOk : kExitNotAll;
}
