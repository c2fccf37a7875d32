// Control > "Undo last run": the last journaled run, the user's confirmation, the undo window.
#include "frame/undo_last_run.h"

#include <ctime>
#include <memory>

#include "app/child_kinds.h"
#include "app/services.h"
#include "platform/ui/adapter.h"
#include "platform/ui/mdi.h"
#include "replace/replace_run.h"
#include "replace/run_journal.h"

namespace lyr::frame {

std::string UndoConfirmationText(const replace::RunRecord& run) {
  char when[32] = "?";
  const time_t t = static_cast<time_t>(run.time);
  tm local;
  if (::localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  return "Undo the run of " + std::string(when) + "?\n\nIt changed " +
         std::to_string(run.files.size()) + " file(s) in\n" + run.directory +
         "\nTheir old content is put back; a file changed after the run is left alone.";
}

bool UndoLastRun(app::Program& p) {
  ui::Adapter* adapter = p.services.adapter;
  if (!adapter) return false;
  const replace::JournalPlace place = replace::DefaultJournalPlace(
      app::JournalLimitBytes(p.settings.general.journalLimit), p.journalRuns);
  replace::RunRecord run;
  if (!replace::FindRun(place.runs, {}, run)) {
    adapter->messageBox(p.services.frame, kNoRunToUndoText, kUndoCaption,
                        ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
  }
  if (adapter->messageBox(p.services.frame, UndoConfirmationText(run), kUndoCaption,
                          ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return false;
  ui::MdiClient* client = p.services.mdiClient;
  if (!client) return false;
  replace::RunSetup setup;
  setup.journal = place;
  setup.fault = p.commitFault;
  std::unique_ptr<replace::ReplaceRun> undo = replace::ReplaceRun::Undo(run.id, std::move(setup));
  replace::ReplaceRun* handed = undo.release();
  if (!client->createChild(app::kReplaceClass, reinterpret_cast<intptr_t>(handed))) {
    delete handed;  // no window took it
    return false;
  }
  return true;
}

}  // namespace lyr::frame
