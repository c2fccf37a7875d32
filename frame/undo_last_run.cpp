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

std::string UndoConfirmationText(const replace::UndoTarget& target) {
  const replace::RunRecord& run = target.run;
  char when[32] = "?";
  const time_t t = static_cast<time_t>(run.time);
  tm local;
  if (::localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  const std::string question = target.finishing
                                   ? "Finish the undo of the run of " + std::string(when) +
                                         "?\n\nThat undo was cut short. The run changed "
                                   : "Undo the run of " + std::string(when) + "?\n\nIt changed ";
  return question + std::to_string(run.files.size()) + " file(s) in\n" + run.directory +
         "\nTheir old content is put back; a file changed after the run is left alone.";
}

bool UndoLastRun(app::Program& p) {
  ui::Adapter* adapter = p.services.adapter;
  if (!adapter) return false;
  const replace::JournalPlace place = replace::DefaultJournalPlace(
      app::JournalLimitBytes(p.settings.general.journalLimit), p.journalRuns);
  replace::UndoTarget target;
  std::string missing;
  if (!replace::FindUndoTarget(place.runs, {}, target, missing)) {
    adapter->messageBox(p.services.frame, kNoRunToUndoText, kUndoCaption,
                        ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
  }
  if (adapter->messageBox(p.services.frame, UndoConfirmationText(target), kUndoCaption,
                          ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return false;
  ui::MdiClient* client = p.services.mdiClient;
  if (!client) return false;
  replace::RunSetup setup;
  setup.journal = place;
  setup.fault = p.commitFault;
  // By the id of its run: an undo cut short that is the last run is finished by it again.
  std::unique_ptr<replace::ReplaceRun> undo =
      replace::ReplaceRun::Undo(target.run.id, std::move(setup));
  replace::ReplaceRun* handed = undo.release();
  if (!client->createChild(app::kReplaceClass, reinterpret_cast<intptr_t>(handed))) {
    delete handed;  // no window took it
    return false;
  }
  return true;
}

}  // namespace lyr::frame
