// The texts of a replace run or an undo, formed from its events.
#include "replace/run_texts.h"

#include <cstdio>

namespace lyr::replace {

namespace {

// Words a run's events as text and hands each piece to a RunTextTarget, whose false answer travels
// back as the event's own return value. runStarted has to come first, because it stores the kind
// that journalFailed reads to tell an undo from a replace. Events that concern a file or directory
// log two lines through pair. RunTitle and FinalMessage keep no state and work from their argument
// alone.
constexpr const char* kEndOfReplace = "End of replace";
constexpr const char* kUnableToProcess = "   unable to process";

// printf into a string; the texts of a run are short.
template <class... Args>
std::string Format(const char* format, Args... args) {
  // Only fixed texts and numbers are formatted here; paths, reasons and ids are appended to
  // strings instead, so their length never meets this limit.
  char text[256];
  const int length = std::snprintf(text, sizeof text, format, args...);
  // A longer text comes back cut to 255 bytes, since snprintf still ends it with a NUL; a negative
  // length means formatting failed and the buffer can't be used.
  return length < 0 ? std::string() : std::string(text);
}

}  // namespace

std::string RunTitle(const RunStart& start) {
  if (start.kind == RunKind::Undo) return "undo of the run in " + std::string(start.directory);
  std::string title = start.kind == RunKind::Preview ? "preview of replace in " : "replace in ";
  return title.append(start.directory).append(start.mask);
}

std::string FinalMessage(const RunOutcome& o) {
  const bool stopped = o.status == ReplaceStatus::UserStop;
  if (o.kind == RunKind::Undo) {
    if (o.status == ReplaceStatus::NoSuchRun)
      return o.undone.empty() ? "no journaled run to undo" : "no journaled run " + o.undone;
    std::string text = Format("End of undo%s. %zu file(s) put back, %zu file(s) left alone.",
                              stopped ? ", user stop" : "", o.putBack.size(), o.leftAlone.size());
    if (o.failedFiles > 0) text += Format(" %u file(s) not processed.", o.failedFiles);
    if (o.journalFaults > 0) text += Format(" %u fault(s) in its journal.", o.journalFaults);
    return text;
  }
  // Every status but Finished and UserStop ends here without counts, so DirNotFound shows "ERROR
  // !2!".
  if (o.status != ReplaceStatus::Finished && !stopped)
    return Format("%s. ERROR !%i!, pas forcement grave!", kEndOfReplace,
                  static_cast<int>(o.status));
  // Both formats must take the same three arguments in the same order. The file count is that of
  // the selected files, so the ones reported below as not processed are part of it.
  std::string text = Format(stopped ? "%s, user stop. %u word(s) processed in %u file(s)."
                                    : "%s. %u word(s) processed in %u file(s).",
                            kEndOfReplace, o.words, o.files);
  // What could not be processed is counted at the end of the message.
  if (o.failedFiles > 0) text += Format(" %u file(s) not processed.", o.failedFiles);
  if (o.failedDirectories > 0) text += Format(" %u directory(ies) not listed.", o.failedDirectories);
  return text;
}

bool RunTexts::runStarted(const RunStart& start) {
  kind_ = start.kind;
  // Both calls are made before their answers are joined; a direct && would leave the status text
  // unset when the title is declined.
  const bool titled = target_.setTitle(RunTitle(start));
  const bool shown =
      target_.setStatusText(start.kind == RunKind::Undo ? "Undo in process" : "Replace in process");
  return titled && shown;
}

bool RunTexts::journalFailed(std::error_code reason) {
  return target_.logLine((kind_ == RunKind::Undo ? "   this undo is not journaled: "
                                                 : "   this run is not journaled: ") +
                         reason.message());
}

bool RunTexts::fileStarted(std::string_view path) {
  return target_.setStatusText("processing " + std::string(path));
}

bool RunTexts::fileChanged(std::string_view path, uint32_t changes) {
  return pair(path, Format("   %u word(s) replaced", changes));
}

bool RunTexts::fileFailed(std::string_view path, std::error_code reason) {
  return unable(path, reason);
}

bool RunTexts::directoryFailed(std::string_view directory, std::error_code reason) {
  return unable(directory, reason);
}

bool RunTexts::backupSkipped(std::string_view path) {
  return pair(path, "   skipped: a backup file");
}

bool RunTexts::filePutBack(std::string_view path) { return pair(path, "   put back"); }

bool RunTexts::fileLeftAlone(std::string_view path, std::error_code reason) {
  return pair(path, "   " + reason.message());
}

bool RunTexts::journalFault(std::string_view journal, std::string_view fault) {
  return pair(journal, "   " + std::string(fault));
}

void RunTexts::runEnded(const RunOutcome& outcome) {
  // The answer is dropped: the run is over, so there is nothing left to stop.
  target_.setStatusText(FinalMessage(outcome));
}

// Here the fixed heading is the first line and the path goes into the second with its reason, the
// reverse of the other two-line events.
bool RunTexts::unable(std::string_view path, std::error_code reason) {
  std::string line = "   ";
  line.append(path).append(": ").append(reason.message());
  return pair(kUnableToProcess, line);
}

bool RunTexts::pair(std::string_view first, std::string_view second) {
  // Kept in two variables so that the second line is logged even when the first is declined, and a
  // path never stands without its explanation.
  const bool a = target_.logLine(first);
  const bool b = target_.logLine(second);
  return a && b;
}

}  // namespace lyr::replace
