// lyrreplace: rewrites the files of a directory tree by a replace script, from the command line.
#include <signal.h>
#include <unistd.h>

#include <memory>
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
#include "platform/paths.h"
#include "replace/replace_pool.h"
#include "replace/replace_request.h"
#include "replace/replace_run.h"
#include "replace/run_journal.h"
#include "replace/run_texts.h"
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
constexpr int kExitLeftAlone = 1;  // --undo: files left alone, or faults in the journal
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
    "130 interrupted by Ctrl+C (143 by SIGTERM; a file stopped midway keeps its old\n"
    "content). --undo: 0 every file put back, 1 some left alone as they changed after the\n"
    "run or their old content in the journal failed its check, or faults in the journal\n"
    "(each named on stderr), 2 no such run or a file that could not be put back. -n: 0\n"
    "something would change, 1 nothing would, 2 as above.\n",
};

// A user's interrupt (or SIGTERM) stops the run within the files it is rewriting (each keeps its
// old content), like the Stop command; the tool then ends by that signal. A second one ends it at
// once (a file being rewritten keeps its old content: see the rewrite's promise).
ReplaceRun* g_run = nullptr;
volatile std::sig_atomic_t g_signal = 0;
extern "C" void OnSignal(int signal) {
  g_signal = signal;
  if (g_run) StopReplace(*g_run);
}

// Prints the texts of a run: the title and the log lines, one per line (a preview prints
// neither); declines once stdout is gone.
class Printer : public RunTextTarget {
 public:
  explicit Printer(bool preview = false) : preview_(preview) {}
  bool setTitle(std::string_view text) override { return preview_ ? !broken : print(text); }
  bool setStatusText(std::string_view) override { return !broken; }
  bool logLine(std::string_view line) override { return preview_ ? !broken : print(line); }
  // One line on stdout.
  bool print(std::string_view text) {
    if (broken) return false;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fputc('\n', stdout) == EOF)
      broken = true;
    return !broken;
  }
  // Bytes as they are.
  bool write(std::string_view bytes) {
    if (!broken && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
      broken = true;
    return !broken;
  }
  bool broken = false;

 private:
  const bool preview_;
};

// The events of a run as lyrreplace reports them: its texts through the printer; every file or
// directory that could not be processed also named on stderr with its reason, and a run without
// a journal too; a preview prints the diff of each file it would change.
class ToolSink : public RunTexts {
 public:
  explicit ToolSink(Printer& printer) : RunTexts(printer), printer_(printer) {}
  bool journalFailed(std::error_code reason) override {
    lyr::cli::Complain(kTool, (kind() == RunKind::Undo
                                   ? "the undo is not journaled: "
                                   : "the run is not journaled and can't be undone: ") +
                                  reason.message());
    return !printer_.broken;
  }
  bool fileFailed(std::string_view path, std::error_code reason) override {
    named(path, reason);
    return RunTexts::fileFailed(path, reason);
  }
  bool directoryFailed(std::string_view path, std::error_code reason) override {
    named(path, reason);
    return RunTexts::directoryFailed(path, reason);
  }
  bool fileLeftAlone(std::string_view path, std::error_code reason) override {
    named(path, reason);
    return RunTexts::fileLeftAlone(path, reason);
  }
  bool journalFault(std::string_view journal, std::string_view fault) override {
    lyr::cli::Complain(kTool, journal, fault);
    return RunTexts::journalFault(journal, fault);
  }
  bool filePreview(std::string_view path, std::string_view oldText, std::string_view newText,
                   uint32_t) override {
    return printer_.write(UnifiedDiff(oldText, newText, path, path));
  }
  void runEnded(const RunOutcome& outcome) override {
    if (outcome.reason) named(outcome.directory, outcome.reason);  // the directory of the run
    RunTexts::runEnded(outcome);
  }

 private:
  static void named(std::string_view path, std::error_code reason) {
    lyr::cli::Complain(kTool, path, reason.message());
  }
  Printer& printer_;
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
  std::unique_ptr<ReplaceRun> run = ReplaceRun::Undo(id, {.journal = JournalPlaceBySettings()});
  Printer printer;
  ToolSink sink(printer);
  const RunOutcome outcome = run->run(sink);
  if (outcome.status == ReplaceStatus::NoSuchRun) {
    lyr::cli::Complain(kTool, FinalMessage(outcome));
    return kExitBadInput;
  }
  printer.print(FinalMessage(outcome));
  if (outcome.failedFiles > 0) return kExitNotAll;
  return outcome.leftAlone.empty() && outcome.journalFaults == 0 ? kExitOk : kExitLeftAlone;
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
  Expected<std::vector<ReplaceRule>, ScriptError> rules =
      ReadReplaceScript(lines, mode, separator[0]);
  if (!rules) {
    lyr::cli::Complain(kTool, script, rules.error().text);
    return kExitBadInput;
  }
  if (mask.size() > kMaxFileMask) return Fail("the file mask (-m) is longer than 1023 characters");
  if (exclude.size() > kMaxExcludeMask)
    return Fail("the exclusion mask (-x) is longer than 1023 characters");
  if (dir.size() > kMaxDirectory) return Fail("the directory is longer than 1023 characters");

  ReplaceRequest request;
  request.mode = mode;
  request.options = options;
  request.rules = std::move(*rules);
  request.fileMask = mask;
  request.excludeMask = exclude;
  request.baseDir = dir;
  request.followLinks = followLinks;
  request.previewMode = preview ? PreviewMode::Preview : PreviewMode::Off;
  request.threads = threads > 0 ? static_cast<int>(threads) : ThreadsOnEveryCore();
  // A preview writes nothing: it keeps no journal.
  RunSetup setup;
  if (!preview) setup.journal = JournalPlaceBySettings();
  setup.keepBackup = [keep] { return keep; };
  ReplaceRun run(std::move(request), std::move(setup));
  // A run whose files take more than the journals may hold could not be undone: it runs only
  // with its FILE.bak copies.
  if (const ReplaceRun::JournalPlan plan = run.planJournal(); !plan.fits) {
    if (!keep)
      return Fail(
          "the files of this run take more than the journal limit of " +
          std::to_string(plan.limit >> 20) +
          " MiB, so it could not be undone: run it with -k to keep FILE.bak copies instead");
    run.keepBackupsInstead();
  }

  ::signal(SIGPIPE, SIG_IGN);
  g_run = &run;
  struct sigaction stop = {};
  stop.sa_handler = OnSignal;
  stop.sa_flags = SA_RESETHAND;
  for (const int signal : {SIGINT, SIGTERM}) {  // one ignored at the start stays ignored
    struct sigaction before = {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &stop, nullptr);
  }

  Printer printer(preview);
  ToolSink sink(printer);
  const RunOutcome outcome = RunReplace(run, sink);
  printer.print(FinalMessage(outcome));
  std::fflush(stdout);
  g_run = nullptr;
  if (const int signal = g_signal; signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  if (outcome.status != ReplaceStatus::Finished && outcome.status != ReplaceStatus::UserStop)
    return kExitRunError;
  const bool all = outcome.failedFiles == 0 && outcome.failedDirectories == 0;
  if (preview && all) return outcome.words > 0 ? kExitOk : kExitNothingToChange;
  return all ? kExitOk : kExitNotAll;
}
