// The texts of a replace run or an undo: its title, status texts and log lines, formed from its
// events in this one place for the replace window and lyrreplace alike.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "replace/replace_sink.h"

namespace lyr::replace {

// Where a run's texts go: a replace window's title, status text and log list, or lyrreplace's
// output. A call that returns false asks the run to stop (as a sink's event does).
class RunTextTarget {
 public:
  virtual ~RunTextTarget() = default;
  virtual bool setTitle(std::string_view text) = 0;
  // Overwrites the status text.
  virtual bool setStatusText(std::string_view text) = 0;
  // Appends one line at the end of the log.
  virtual bool logLine(std::string_view line) = 0;
};

// A sink that turns a run's events into its texts on `target`:
// - runStarted: the title (RunTitle) and the status text "Replace in process" ("Undo in
//   process" for an undo);
// - journalFailed: the log line "   this run is not journaled: REASON" ("this undo" for an
//   undo);
// - fileStarted: the status text "processing PATH";
// - fileChanged: the log lines "PATH" and "   N word(s) replaced";
// - fileFailed, directoryFailed: the log lines "   unable to process" and "   PATH: REASON";
// - backupSkipped: "PATH" and "   skipped: a backup file";
// - filePutBack: "PATH" and "   put back";
// - fileLeftAlone: "PATH" and "   REASON" (its message: "left alone: it changed after the
//   run", "is now a symbolic link; left alone", ...);
// - journalFault: "JOURNAL" and "   FAULT";
// - filePreview: nothing;
// - runEnded: the status text FinalMessage.
// An event answers false when any of its texts did (each text is handed over all the same).
// Front ends derive from it to add what is their own (a diff, a name on stderr).
class RunTexts : public ReplaceSink {
 public:
  explicit RunTexts(RunTextTarget& target) : target_(target) {}

  bool runStarted(const RunStart& start) override;
  bool journalFailed(std::error_code reason) override;
  bool fileStarted(std::string_view path) override;
  bool fileChanged(std::string_view path, uint32_t changes) override;
  bool fileFailed(std::string_view path, std::error_code reason) override;
  bool directoryFailed(std::string_view directory, std::error_code reason) override;
  bool backupSkipped(std::string_view path) override;
  bool filePutBack(std::string_view path) override;
  bool fileLeftAlone(std::string_view path, std::error_code reason) override;
  bool journalFault(std::string_view journal, std::string_view fault) override;
  void runEnded(const RunOutcome& outcome) override;

 protected:
  RunTextTarget& target() { return target_; }
  // What the run is, from runStarted on.
  RunKind kind() const { return kind_; }

 private:
  bool unable(std::string_view path, std::error_code reason);
  bool pair(std::string_view path, std::string_view line);

  RunTextTarget& target_;
  RunKind kind_ = RunKind::Replace;
};

// The title of a run: "replace in DIR MASK" (a preview: "preview of replace in DIR MASK"; an
// undo: "undo of the run in DIR").
std::string RunTitle(const RunStart& start);

// The final message of a run:
// - a replace run that went to its end: "End of replace. W word(s) processed in F file(s).";
//   stopped: "End of replace, user stop. W word(s) processed in F file(s)."; either followed by
//   " N file(s) not processed." and " N directory(ies) not listed." when they are not 0;
// - one whose base directory could not be listed: "End of replace. ERROR !CODE!, pas forcement
//   grave!" (CODE the status' number);
// - an undo: "End of undo. P file(s) put back, L file(s) left alone." ("End of undo, user stop.
//   ..." when stopped), followed by " N file(s) not processed." and " N fault(s) in its
//   journal." when they are not 0; "no journaled run ID" ("no journaled run to undo" for the
//   last one) when there was none.
std::string FinalMessage(const RunOutcome& outcome);

}  // namespace lyr::replace
