// lyrreplace: rewrites the files of a directory tree by a replace script, from the command line.
#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "lyrkit/masks.h"
#include "platform/fixed_text.h"
#include "platform/paths.h"
#include "replace/replace_request.h"
#include "replace/replace_run.h"
#include "replace/replace_sink.h"
#include "replace/run_journal.h"
#include "replace/script.h"
#include "replace/script_file.h"
#include "replace/undo.h"

namespace {

using namespace lyr::replace;

constexpr int kExitOk = 0;
constexpr int kExitNotAll = 1;  // the run went to its end, but some files were not processed
constexpr int kExitBadInput = 2;
constexpr int kExitRunError = 3;
constexpr size_t kScriptLimit = size_t{1} << 24;  // a script file of up to 16 MiB is read whole

const char kUsage[] =
    "usage: lyrreplace -M replace|remove|after|offset -s SCRIPT [-i] [-r] [-w] [-k]\n"
    "                  [-m MASKS] [-x MASKS] [-t SEP] [--follow-links] DIR\n"
    "       lyrreplace --runs | --undo [RUN]\n"
    "  -M MODE    replace: WORD1>WORD2 replaces every WORD1; remove: WORD removes the lines\n"
    "             holding it; after: WORD>LINE adds LINE after them; offset: OFF>LINE adds LINE\n"
    "             after the first OFF lines\n"
    "  -s SCRIPT  the script file, one rule a line\n"
    "  -i         ignore case    -r  recurse    -w  whole word\n"
    "  -k         keep the old content of every changed file in FILE.bak\n"
    "  -m MASKS   file masks (default: every file); -x MASKS: masks of files left out\n"
    "             (default: \"*.exe *.dll *.com *.tmp *.dat\")\n"
    "  -t SEP     the separator of the two parts of a rule (default \">\")\n"
    "  --follow-links  rewrite the files that links point to outside DIR (the links stay)\n"
    "  --runs     list the journaled runs, the last one last\n"
    "  --undo [RUN]  put back the files that run RUN (default: the last one) changed\n"
    "exit status: 0 done or stopped, 1 some files or directories not processed (each named\n"
    "             on stderr), 2 bad arguments or script, 3 DIR could not be listed\n"
    "             --undo: 0 every file put back, 1 some left alone or not put back (each\n"
    "             named on stderr), 2 no such run\n";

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

// --runs and --undo: the journals of the runs in the state directory.
int ListJournaledRuns() {
  for (const RunRecord& run : ListRuns(lyr::replace::DefaultJournalPlace().runs))
    if (!run.files.empty()) std::printf("%s\n", DescribeRun(run).c_str());
  return kExitOk;
}

int UndoJournaledRun(const std::string& id) {
  const JournalPlace place = lyr::replace::DefaultJournalPlace();
  std::error_code error;
  auto journal = RunJournal::Begin(place, "", "", error);  // before the run is read: it tidies
  RunRecord run;
  if (!FindRun(place.runs, id, run, journal ? journal->id() : std::string()))
    return Fail(id.empty() ? "no journaled run to undo" : ("no journaled run " + id).c_str());
  journal.reset();
  journal = RunJournal::Begin(place, run.directory, "undo of " + run.id, error);
  if (!journal)
    std::fprintf(stderr, "lyrreplace: the undo is not journaled (%s)\n", error.message().c_str());
  auto request = CreateReplaceRequest(0, 0);
  if (!request) return Fail("not Enough memory");
  PrintingSink sink;
  request->sink = &sink;
  const UndoOutcome outcome = UndoRun(*request, run, journal.get());
  sink.print(request->lineBuffer);
  for (const std::string& path : outcome.leftAlone)
    std::fprintf(stderr, "lyrreplace: %s: left alone: it changed after the run\n", path.c_str());
  return outcome.leftAlone.empty() && outcome.failed == 0 ? kExitOk : kExitNotAll;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t mode = 0;
  uint32_t options = 0;
  bool keep = false;
  std::string script, mask, exclude = lyr::kit::kDefaultExcludeMask, separator = ">";
  bool haveMode = false;
  bool followLinks = false;
  constexpr int kFollowLinks = 256, kRuns = 257, kUndo = 258;
  bool runs = false, undo = false;
  std::string undoId;
  static const struct option kLong[] = {{"follow-links", no_argument, nullptr, kFollowLinks},
                                        {"runs", no_argument, nullptr, kRuns},
                                        {"undo", optional_argument, nullptr, kUndo},
                                        {nullptr, 0, nullptr, 0}};
  ::opterr = 0;  // the messages name the tool, not argv[0]
  int c;
  while ((c = ::getopt_long(argc, argv, "M:s:irwkm:x:t:h", kLong, nullptr)) != -1) {
    switch (c) {
      case kFollowLinks:
        followLinks = true;
        break;
      case kRuns:
        runs = true;
        break;
      case kUndo:
        undo = true;
        if (optarg) undoId = optarg;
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
      case 'h':
        std::fputs(kUsage, stdout);
        return kExitOk;
      default:
        if (::optopt != 0 && c == '?')
          std::fprintf(
              stderr, "lyrreplace: %s -%c\n",
              std::strchr("Msmxt", ::optopt) ? "missing the argument of" : "unknown option",
              ::optopt);
        else
          std::fprintf(stderr, "lyrreplace: unknown option %s\n", argv[::optind - 1]);
        std::fputs(kUsage, stderr);
        return kExitBadInput;
    }
  }
  if (runs && !undo && optind == argc) return ListJournaledRuns();
  if (undo && !runs && optind + (undoId.empty() ? 1 : 0) >= argc)
    return UndoJournaledRun(optind < argc ? argv[optind] : undoId);
  if (!haveMode || script.empty() || optind + 1 != argc || runs || undo) {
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
  // The run's journal, unless the files it may change take more than the journals may hold.
  const JournalPlace place = lyr::replace::DefaultJournalPlace();
  std::unique_ptr<RunJournal> journal;
  std::error_code journalError;
  if (EstimateRunBytes(*request, place.limit) > place.limit) {
    if (!keep)
      return Fail(
          ("the files of this run take more than the journal limit of " +
           std::to_string(place.limit >> 20) +
           " MiB, so it could not be undone: run it with -k to keep FILE.bak copies instead")
              .c_str());
  } else if (!(journal =
                   RunJournal::Begin(place, dir, DescribeReplaceScript(*request), journalError))) {
    std::fprintf(stderr, "lyrreplace: the run is not journaled and can't be undone (%s)\n",
                 journalError.message().c_str());
  }
  request->journal = journal.get();

  ::signal(SIGPIPE, SIG_IGN);
  g_status = &request->status;
  struct sigaction stop = {};
  stop.sa_handler = OnInterrupt;
  ::sigaction(SIGINT, &stop, nullptr);
  ::sigaction(SIGTERM, &stop, nullptr);

  const ReplaceStatus result = RunReplace(*request);
  if (journal) journal->finish();
  sink.print(request->lineBuffer);
  std::fflush(stdout);
  g_status = nullptr;
  if (result != ReplaceStatus::Running && result != ReplaceStatus::UserStop) return kExitRunError;
  const bool all = request->failedFiles.load() == 0 && request->failedDirectories.load() == 0;
  return all ? kExitOk : kExitNotAll;
}
