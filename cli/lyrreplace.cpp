// lyrreplace: rewrites the files of a directory tree by a replace script, from the command line.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/places.h"
#include "app/settings.h"
#include "cli/options.h"
#include "lyrkit/masks.h"
#include "platform/fixed_text.h"
#include "platform/paths.h"
#include "replace/replace_pool.h"
#include "replace/replace_request.h"
#include "replace/replace_run.h"
#include "replace/replace_sink.h"
#include "replace/run_journal.h"
#include "replace/script.h"
#include "replace/script_file.h"
#include "replace/undo.h"
#include "replace/unified_diff.h"

namespace {

using namespace lyr::replace;

// Exit statuses, as grep's: 2 whenever something went wrong. 1 is left free (no run that
// rewrites files gives it) for a mode that reports a finding.
constexpr int kExitOk = 0;
constexpr int kExitNotAll = 2;    // the run went to its end, but some files were not processed
constexpr int kExitBadInput = 2;  // bad arguments or script: nothing changed
constexpr int kExitRunError = 2;  // DIR could not be listed: nothing done
constexpr int kExitNothingToChange = 1;           // -n: the run would change nothing
constexpr size_t kScriptLimit = size_t{1} << 24;  // a script file of up to 16 MiB is read whole

enum OptionId {  // the rows of the option table
  OptMode,
  OptScript,
  OptIgnoreCase,
  OptRecurse,
  OptWholeWord,
  OptKeepBackup,
  OptMask,
  OptExclude,
  OptSeparator,
  OptFollowLinks,
  OptPreview,
  OptThreads,
  OptRuns,
  OptUndo,
  OptHelp = lyr::cli::kHelpOption,
  OptVersion = lyr::cli::kVersionOption,
};

constexpr lyr::cli::Option kOptions[] = {
    {OptMode, 'M', "mode", "MODE",
     "replace: WORD1>WORD2 replaces every WORD1; remove: WORD removes\nthe lines holding it; "
     "after: WORD>LINE adds LINE after them;\noffset: OFF>LINE adds LINE after the first OFF "
     "lines"},
    {OptScript, 's', "script", "SCRIPT", "the script file, one rule a line"},
    {OptIgnoreCase, 'i', "ignore-case", "", "ignore case (ASCII letters)"},
    {OptRecurse, 'r', "recurse", "",
     "rewrite in the subdirectories too (not those beginning with '.')"},
    {OptWholeWord, 'w', "word", "", "whole word: a word touches no word character on either side"},
    {OptKeepBackup, 'k', "keep-backup", "",
     "keep the old content of every changed file in FILE.bak"},
    {OptMask, 'm', "mask", "MASKS", "the masks of the files to rewrite (default: every file)"},
    {OptExclude, 'x', "exclude", "MASKS",
     "the masks of the files left out (default: \"*.exe *.dll *.com\n*.tmp *.dat\")"},
    {OptSeparator, 't', "separator", "SEP",
     "the separator of the two parts of a rule (default: \">\")"},
    {OptFollowLinks, 0, "follow-links", "",
     "rewrite the files that links point to outside DIR (the links\nstay)"},
    {OptPreview, 'n', "preview", "",
     "write nothing: print the unified diff of every file the run would\nchange, then its final "
     "message"},
    {OptThreads, 'J', "threads", "N", "rewrite on N threads, 1 to 1024 (default: one per core)"},
    {OptRuns, 0, "runs", "", "list the journaled runs, the last one last"},
    {OptUndo, 0, "undo", "",
     "put back the files that the run RUN (an operand; default: the\nlast one) changed, but those "
     "changed "
     "since"},
    {OptHelp, 'h', "help", "", "print this help and exit"},
    {OptVersion, 0, "version", "", "print the version and exit"},
};

constexpr lyr::cli::Tool kTool = {
    "lyrreplace",
    "-M replace|remove|after|offset -s SCRIPT [OPTION]... DIR\n",
    "Rewrites the files of DIR that the masks select by the rules of SCRIPT.\n",
    kOptions,
    "exit status: 0 every selected file processed, 2 bad arguments or script (nothing\n"
    "changed) or a file or directory that could not be processed (each named on stderr),\n"
    "130 interrupted by Ctrl+C (143 by SIGTERM) after the current file. --undo: 0 every\n"
    "file put back, 1 some left alone as they changed after the run (each named on stderr),\n"
    "2 no such run or a file that could not be put back. -n: 0 something would change, 1\n"
    "nothing would, 2 as above.\n",
};

// A user's interrupt (or SIGTERM) stops the run after the current file, like the Stop command;
// the tool then ends by that signal. A second one ends it at once (a file being rewritten keeps
// its old content: see the rewrite's promise).
std::atomic<ReplaceStatus>* g_status = nullptr;
volatile std::sig_atomic_t g_signal = 0;
extern "C" void OnSignal(int signal) {
  g_signal = signal;
  if (g_status) g_status->store(ReplaceStatus::UserStop);
}

// Prints the title and the log lines, one per line; declines once stdout is gone. A file or a
// directory that could not be processed is also named on stderr with its reason.
class PrintingSink : public ReplaceSink {
 public:
  // A preview prints the diff of each file it would change in place of the title and log.
  bool preview = false;
  bool filePreview(std::string_view path, std::string_view oldText, std::string_view newText,
                   uint32_t) override {
    const std::string diff = UnifiedDiff(oldText, newText, path, path);
    if (!broken && std::fwrite(diff.data(), 1, diff.size(), stdout) != diff.size()) broken = true;
    return !broken;
  }
  bool logLine(std::string_view line) override { return preview ? !broken : print(line); }
  bool setTitle(std::string_view text) override { return preview ? !broken : print(text); }
  bool setStatusText(std::string_view) override { return !broken; }
  bool fileFailed(std::string_view path, std::error_code reason) override {
    return named(path, reason);
  }
  bool directoryFailed(std::string_view path, std::error_code reason) override {
    return named(path, reason);
  }
  bool named(std::string_view path, std::error_code reason) {
    lyr::cli::Complain(kTool, path, reason.message());
    return !broken;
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

int Fail(const std::string& text) { return lyr::cli::UsageError(kTool, text); }

// Where the run journals are, within the space the desktop program's setting JournalLimit gives
// them (its settings file found as the program finds it; the default without one).
JournalPlace JournalPlaceBySettings() {
  lyr::app::Settings settings;
  lyr::app::LoadSettings(settings,
                         lyr::app::LocateSettingsFile(lyr::app::kSettingsFileName).c_str());
  return DefaultJournalPlace(lyr::app::JournalLimitBytes(settings.general.journalLimit));
}

// --runs and --undo: the journals of the runs in the state directory.
int ListJournaledRuns() {
  for (const RunRecord& run : ListRuns(DefaultJournalPlace().runs))
    if (!run.files.empty()) std::printf("%s\n", DescribeRun(run).c_str());
  return kExitOk;
}

int UndoJournaledRun(const std::string& id) {
  const JournalPlace place = JournalPlaceBySettings();
  std::error_code error;
  auto journal = RunJournal::Begin(place, "", "", error);  // before the run is read: it tidies
  RunRecord run;
  if (!FindRun(place.runs, id, run, journal ? journal->id() : std::string())) {
    lyr::cli::Complain(kTool, id.empty() ? "no journaled run to undo" : "no journaled run " + id);
    return kExitBadInput;
  }
  journal.reset();
  journal = RunJournal::Begin(place, run.directory, "undo of " + run.id, error);
  if (!journal) lyr::cli::Complain(kTool, "the undo is not journaled: " + error.message());
  auto request = CreateReplaceRequest(0, 0);
  if (!request) return kExitBadInput;
  PrintingSink sink;
  request->sink = &sink;
  const UndoOutcome outcome = UndoRun(*request, run, journal.get());
  sink.print(request->lineBuffer);
  for (const std::string& path : outcome.leftAlone)
    lyr::cli::Complain(kTool, path, "left alone: it changed after the run");
  if (outcome.failed > 0) return kExitNotAll;
  return outcome.leftAlone.empty() ? kExitOk : 1;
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
  bool preview = false;
  long threads = 0;  // -J, --threads: 0 for one per core
  char* end = nullptr;
  bool runs = false, undo = false;
  const lyr::cli::ParsedArguments parsed = lyr::cli::ParseArguments(kTool, argc, argv);
  if (!parsed.error.empty()) return Fail(parsed.error);
  for (const lyr::cli::GivenOption& o : parsed.options) {
    switch (o.id) {
      case OptHelp:
        std::fputs(lyr::cli::HelpText(kTool).c_str(), stdout);
        return kExitOk;
      case OptVersion:
        std::fputs(lyr::cli::VersionText(kTool).c_str(), stdout);
        return kExitOk;
      case OptFollowLinks:
        followLinks = true;
        break;
      case OptPreview:
        preview = true;
        break;
      case OptThreads:
        threads = std::strtol(o.value.c_str(), &end, 10);
        if (end == o.value.c_str() || *end != '\0' || threads < 1 || threads > kMaxThreads)
          return Fail("the number of threads is 1 to 1024, not " + o.value);
        break;
      case OptRuns:
        runs = true;
        break;
      case OptUndo:
        undo = true;
        break;
      case OptMode:
        if (!ModeFromName(o.value, mode))
          return Fail("the mode is replace, remove, after or offset, not " + o.value);
        haveMode = true;
        break;
      case OptScript:
        script = o.value;
        break;
      case OptIgnoreCase:
        options |= kReplaceIgnoreCase;
        break;
      case OptRecurse:
        options |= kReplaceRecurse;
        break;
      case OptWholeWord:
        options |= kReplaceWholeWord;
        break;
      case OptKeepBackup:
        keep = true;
        break;
      case OptMask:
        mask = o.value;
        break;
      case OptExclude:
        exclude = o.value;
        break;
      case OptSeparator:
        separator = o.value;
        break;
    }
  }
  if (preview && (runs || undo)) return Fail("-n previews a run: not with --runs or --undo");
  if (runs && !undo && parsed.operands.empty() && !haveMode) return ListJournaledRuns();
  if (undo && !runs && parsed.operands.size() <= 1 && !haveMode)
    return UndoJournaledRun(parsed.operands.empty() ? std::string() : parsed.operands[0]);
  if (runs || undo) return Fail("--runs and --undo [RUN] go alone");
  if (!haveMode) return Fail("the mode is needed (-M replace|remove|after|offset)");
  if (script.empty()) return Fail("the script file is needed (-s SCRIPT)");
  if (parsed.operands.size() != 1)
    return Fail(parsed.operands.empty() ? "the directory is needed" : "one directory, not more");
  if (separator.empty()) return Fail("the word separator is empty: give one character with -t");
  if (separator.size() != 1) return Fail("the word separator is one character (-t)");
  const std::string dir = lyr::platform::WithSeparator(parsed.operands[0]);

  if (std::FILE* f = std::fopen(script.c_str(), "r")) {
    std::fclose(f);
  } else {
    lyr::cli::Complain(kTool, script, std::strerror(errno));
    return kExitBadInput;
  }
  const std::vector<std::string> lines =
      ScriptLines(LoadScriptFile(script, kScriptLimit).value_or(std::string()));
  const Expected<uint32_t, ScriptError> checked = CheckReplaceScript(lines, mode, separator[0]);
  if (!checked) {
    lyr::cli::Complain(kTool, script, checked.error().text);
    return kExitBadInput;
  }
  const uint32_t count = *checked;
  PrintingSink sink;

  auto request = CreateReplaceRequest(options, count);
  if (!request || !request->rules) {
    lyr::cli::Complain(kTool, "not Enough memory");
    return kExitBadInput;
  }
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
  if (preview) request->previewMode = PreviewMode::Preview;
  sink.preview = preview;
  request->threads = threads > 0 ? static_cast<int>(threads) : ThreadsOnEveryCore();
  // The run's journal (a preview writes nothing: it has none), unless the files it may change
  // take more than the journals may hold.
  const JournalPlace place = JournalPlaceBySettings();
  std::unique_ptr<RunJournal> journal;
  std::error_code journalError;
  if (preview) {
    // nothing to journal
  } else if (EstimateRunBytes(*request, place.limit) > place.limit) {
    if (!keep)
      return Fail(
          "the files of this run take more than the journal limit of " +
          std::to_string(place.limit >> 20) +
          " MiB, so it could not be undone: run it with -k to keep FILE.bak copies instead");
  } else if (!(journal =
                   RunJournal::Begin(place, dir, DescribeReplaceScript(*request), journalError))) {
    lyr::cli::Complain(kTool,
                       "the run is not journaled and can't be undone: " + journalError.message());
  }
  request->journal = journal.get();

  ::signal(SIGPIPE, SIG_IGN);
  g_status = &request->status;
  struct sigaction stop = {};
  stop.sa_handler = OnSignal;
  stop.sa_flags = SA_RESETHAND;
  for (const int signal : {SIGINT, SIGTERM}) {  // one ignored at the start stays ignored
    struct sigaction before = {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &stop, nullptr);
  }

  const ReplaceStatus result = RunReplace(*request);
  if (journal) journal->finish();
  sink.print(request->lineBuffer);
  std::fflush(stdout);
  g_status = nullptr;
  if (const int signal = g_signal; signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  if (result != ReplaceStatus::Running && result != ReplaceStatus::UserStop) return kExitRunError;
  const bool all = request->failedFiles.load() == 0 && request->failedDirectories.load() == 0;
  if (preview && all) return request->wordCount.load() > 0 ? kExitOk : kExitNothingToChange;
  return all ? kExitOk : kExitNotAll;
}
