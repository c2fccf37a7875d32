// The replace configuration dialog (dlgConfRepl) and the replace options dialog (dlgReplOpt).
#include "replacer/replace_dialog.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "platform/dir_list.h"
#include "platform/fixed_text.h"
#include "platform/ui/adapter.h"
#include "platform/ui/script_box.h"
#include "replace/replace_request.h"
#include "replace/replace_run.h"
#include "replace/script.h"
#include "replace/script_file.h"

namespace lyr::replace {

// Turns what the user enters in the replace configuration dialog into a ReplaceRun and hands that
// run to a new replace window. dlgConfRepl fills the controls from the program's settings,
// histories and last script file, and passes its start and preview buttons to StartRun, which
// checks the fields, builds the request, stores the entries as the last used ones and creates the
// window. dlgReplOpt edits two values that StartRun reads later: the word separator, kept in the
// settings, and the follow-links flag, kept in a program part. The two tables tie option and mode
// bits to their controls and serve both for setting and for reading the buttons.
const TabButton ReplaceOptionTable[] = {{kReplaceIgnoreCase, kIgnoreCaseBox},
                                        {kReplaceRecurse, kRecurseBox},
                                        {kReplaceWholeWord, kWholeWordBox},
                                        {0, 0}};
// ModeButton and ChooseMode walk this table until a row whose mask is 0, so a new mode goes before
// the last row and can't itself have the value 0.
const TabButton ReplaceModeTable[] = {{RemoveLine, kRemoveLineButton},
                                      {ReplaceWords, kReplaceWordsButton},
                                      {AddLineAfter, kAddLineAfterButton},
                                      {AddAtOffset, kAddAtOffsetButton},
                                      {0, 0}};

// With '>' as separator, kReplaceWordsButton gives "WORD1 will be replaced by WORD2: WORD1>WORD2";
// with NUL the same text stops after "WORD1". The remove-line rule has a single side, so its text
// returns early and ignores the separator.
std::string ModeHelpLine(int modeButton, char separator) {
  // Each text is split where the separator stands in it.
  std::string_view head, tail;
  switch (modeButton) {
    case kRemoveLineButton:
      return "line will be removed if containing WORD: WORD";
    case kReplaceWordsButton:
      head = "WORD1 will be replaced by WORD2: WORD1", tail = "WORD2";
      break;
    case kAddLineAfterButton:
      head = "LINE will be added after all lines containing WORD: WORD", tail = "LINE";
      break;
    case kAddAtOffsetButton:
      head = "LINE will be added at offset OFF(nb of line): OFF", tail = "WORD";
      break;
    default:
      return {};
  }
  std::string line(head);
  if (separator != '\0') {
    line += separator;
    line += tail;
  }
  return line;
}

// Mode 0 never matches, because the loop ends at the row that holds it. The result 0 therefore
// means "no button", and InitConfigDialog tests for it.
int ModeButton(uint32_t mode) {
  for (const TabButton* b = ReplaceModeTable; b->mask != 0; ++b)
    if (b->mask == mode) return b->control;
  return 0;
}

namespace {

constexpr const char* kErrorCaption = "Replace ERROR";

// What the replace dialogs keep for the program's whole life but not in the settings: the options
// dialog's "follow links" box, for the runs started after it.
struct ReplaceDialogsPart : app::ProgramPart {
  bool followLinks = false;
};
// Returns a reference into the program part, so that dlgReplOpt can assign through it and StartRun
// later reads the same flag.
bool& FollowLinks(ui::Dialog* dialog) {
  return app::PartOf<ReplaceDialogsPart>(app::ProgramOf(dialog)).followLinks;
}
constexpr size_t kMaxFieldText = kMaxDirectory;  // texts read from the two combo boxes

char Separator(ui::Dialog* dialog) { return app::SettingsOf(dialog).lastReplace.wordSeparator[0]; }

// Text longer than `max` bytes is cut without a message, so callers can rely on the length of the
// result.
std::string FieldText(ui::Dialog* dialog, int control, size_t max = kMaxFieldText) {
  std::string text = dialog->text(control);
  if (text.size() > max) text.resize(max);
  return text;
}

// The box's lines, for the script's check and parse.
std::vector<std::string> BoxLines(const ui::ScriptBox& box) {
  std::vector<std::string> lines;
  const int count = box.lineCount();
  // A negative count would turn into a huge size_t in the cast, so it reserves nothing; the loop
  // below then adds no line either.
  lines.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) lines.push_back(box.line(i));
  return lines;
}

// Replaces the box's text with the script file's; the box keeps its text when there is none.
void LoadIntoBox(const std::string& fileName, ui::ScriptBox& box) {
  if (std::optional<std::string> text = LoadScriptFile(fileName, box.textLimit()))
    box.setText(*text);
}

bool SaveFromBox(const ui::ScriptBox& box, const std::string& fileName) {
  return SaveScriptFile(box.text(), box.textLimit(), fileName);
}

void ShowHelpLine(ui::Dialog* dialog, int modeButton) {
  dialog->setText(kHelpLine, ModeHelpLine(modeButton, Separator(dialog)));
}

// A click on a mode button: the four buttons are one group, so it alone stays checked.
void ChooseMode(ui::Dialog* dialog, int modeButton) {
  // Every button of the group is set, not just the clicked one, so that the earlier choice is
  // cleared and StartRun reads a single mode bit.
  for (const TabButton* b = ReplaceModeTable; b->mask != 0; ++b)
    dialog->setChecked(b->control, b->control == modeButton);
  ShowHelpLine(dialog, modeButton);
}

void InitConfigDialog(ui::Dialog* dialog) {
  app::FillHistoryCombo(app::HistoriesOf(dialog).dir, dialog, kDirCombo);
  app::FillHistoryCombo(app::HistoriesOf(dialog).mask, dialog, kMaskCombo);
  dialog->setText(kDirCombo, app::SettingsOf(dialog).lastReplace.dir);
  dialog->setText(kMaskCombo, app::SettingsOf(dialog).lastReplace.mask);
  if (ui::ScriptBox* box = dialog->scriptBox(kScriptBoxControl)) LoadIntoBox(kLastScriptFile, *box);
  InitTabButton(ReplaceOptionTable, dialog, static_cast<uint32_t>(app::SettingsOf(dialog).lastReplace.option));
  InitTabButton(ReplaceModeTable, dialog, static_cast<uint32_t>(app::SettingsOf(dialog).lastReplace.mode));
  // A stored mode that is not one of the four gives 0 here, and the help line is then left as it
  // is.
  if (const int button = ModeButton(static_cast<uint32_t>(app::SettingsOf(dialog).lastReplace.mode)))
    ShowHelpLine(dialog, button);
}

// Load (121) and Save (122) through the frame's shared file record, owned by this dialog.
void LoadOrSaveScript(ui::Dialog* dialog, bool load) {
  ui::ScriptBox* box = dialog->scriptBox(kScriptBoxControl);
  if (!box) return;
  // The record is shared across the frame, so owner and title are set on each use before it is
  // opened. The chosen name comes back in the same record, and a false result from the file dialog
  // leaves both box and file untouched.
  ui::FileNameRecord& record = app::SharedFileDialog(dialog);
  record.owner = dialog;
  record.title = load ? "Load" : "Save";
  ui::Adapter& adapter = dialog->adapter();
  if (load) {
    if (adapter.openFileName(record)) LoadIntoBox(record.fileName, *box);
  } else {
    if (adapter.saveFileName(record)) SaveFromBox(*box, record.fileName);
  }
}

}  // namespace

namespace {
// Declared ahead because the two public entry points stand outside the unnamed namespace and
// before the definition.
bool StartRun(ui::Dialog* dialog, bool preview);
}  // namespace

bool StartReplaceRun(ui::Dialog* dialog) { return StartRun(dialog, false); }
bool StartReplacePreview(ui::Dialog* dialog) { return StartRun(dialog, true); }

namespace {

// Each early return gives false, which keeps the configuration dialog open so that the user can
// correct the entry. Preview and real run share every step; they differ only in the request's
// previewMode.
bool StartRun(ui::Dialog* dialog, bool preview) {
  ui::Adapter& adapter = dialog->adapter();
  const std::string dir = FieldText(dialog, kDirCombo);
  // Checked before the histories are touched, so a directory that can't be listed is not
  // remembered. The later checks come after AddHistory: a refused mode or script still leaves
  // directory and mask in their histories.
  if (!platform::CanListDirectory(dir)) {
    adapter.messageBox(dialog, "can't open directory", kErrorCaption, ui::MB_ICONWARNING);
    return false;
  }
  app::AddHistory(app::HistoriesOf(dialog).dir, dir.c_str());
  app::AddHistory(app::HistoriesOf(dialog).mask, FieldText(dialog, kMaskCombo).c_str());

  const uint32_t options = CheckTabButton(ReplaceOptionTable, dialog);
  const uint32_t mode = CheckTabButton(ReplaceModeTable, dialog);
  if (mode == 0) {
    adapter.messageBox(dialog, "You must select a MODE !!!", kErrorCaption, ui::MB_ICONERROR);
    return false;
  }
  ui::ScriptBox* box = dialog->scriptBox(kScriptBoxControl);
  if (!box) return false;
  const char separator = Separator(dialog);
  const std::vector<std::string> lines = BoxLines(*box);
  // On success the value is the number of rules, which sizes the rule array below; on failure the
  // error carries the text to show.
  const Expected<uint32_t, ScriptError> checked = CheckReplaceScript(lines, mode, separator);
  if (!checked) {
    adapter.messageBox(dialog, checked.error().text, kErrorCaption, ui::MB_ICONERROR);
    return false;
  }

  app::Settings& settings = app::SettingsOf(dialog);
  // The base directory with its final separator (room is kept for it), and the mask as the
  // settings hold them.
  std::string baseDir = FieldText(dialog, kDirCombo, kMaxDirectory - 1);
  if (baseDir.empty() || baseDir.back() != '/') baseDir += '/';
  const std::string mask = FieldText(dialog, kMaskCombo, kMaxFileMask);
  RunSetup setup;
  setup.journal =
      DefaultJournalPlace(app::JournalLimitBytes(settings.general.journalLimit),
                          app::ProgramOf(dialog).journalRuns);
  // The flag is read at each call, not fixed when the run is built, so a change of the setting can
  // reach a run already under way. The lambda holds a reference to the settings' atomic, so the
  // settings must outlive the run.
  setup.keepBackup = [&options = settings.generalOptions] {
    return (options.load(std::memory_order_relaxed) & app::kKeepBackup) != 0;
  };
  setup.fault = app::ProgramOf(dialog).commitFault;
  std::unique_ptr<ReplaceRun> run;
  try {
    ReplaceRequest request;
    request.options = options;
    request.mode = mode;
    // The array must have exactly the checked count before parsing, since ParseReplaceScript gets
    // only a pointer and that count. Check and parse take the same lines, mode and separator, so
    // the count fits the script.
    request.rules.resize(*checked);
    ParseReplaceScript(lines, mode, separator, request.rules.data(), *checked);
    request.fileMask = mask;
    request.baseDir = baseDir;
    request.excludeMask = settings.general.exMask;
    request.followLinks = FollowLinks(dialog);
    // A preview writes nothing and keeps no journal; the run that Apply makes keeps one.
    if (preview) request.previewMode = PreviewMode::Preview;
    // Request and setup are moved from here and must not be read afterwards. `mask` and `baseDir`
    // were copied into the request because the settings below still need them.
    run = std::make_unique<ReplaceRun>(std::move(request), std::move(setup));
  } catch (const std::bad_alloc&) {
    adapter.messageBox(dialog, "not Enough memory", kErrorCaption, ui::MB_ICONWARNING);
    return false;
  }
  // Script and settings are stored only once the run exists, so a failed check or lack of memory
  // leaves the previous ones in place. They stay stored even if the user declines the backup
  // question or no window is created.
  SaveFromBox(*box, kLastScriptFile);
  settings.lastReplace.option = static_cast<int32_t>(options);
  settings.lastReplace.mode = static_cast<int32_t>(mode);
  platform::CopyText(settings.lastReplace.mask, sizeof settings.lastReplace.mask, mask);
  platform::CopyText(settings.lastReplace.dir, sizeof settings.lastReplace.dir, baseDir);

  // The run is journaled unless its files take more than the journals may hold: then it runs
  // with .bak copies instead, when the user agrees.
  if (const ReplaceRun::JournalPlan plan = run->planJournal(); !plan.fits) {
    // The limit is in bytes, and the shift by 20 turns it into MiB: 268435456 is shown as 256.
    const std::string text = "The files of this run take more than the run journals may hold (" +
                             std::to_string(plan.limit >> 20) +
                             " MiB): it could not be undone.\n\nKeep a .bak copy of every "
                             "changed file instead?";
    // Any answer but Yes drops the run, which `run` still owns and frees on return.
    if (adapter.messageBox(dialog, text, "Replace", ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
      return false;
    run->keepBackupsInstead();
  }

  ui::MdiClient* client = app::MdiClient(dialog);
  if (!client) return false;
  // The window parameter is a plain integer, so ownership leaves the unique_ptr just before the
  // call. A successful createChild means the window owns the run; otherwise it must be deleted
  // here.
  ReplaceRun* handed = run.release();
  if (!client->createChild(app::kReplaceClass, reinterpret_cast<intptr_t>(handed))) {
    delete handed;  // no window took it
    return false;
  }
  return true;
}

}  // namespace

// Returns 1 for a message it has handled, even when a start was refused, and 0 for anything else.
intptr_t dlgConfRepl(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == ui::WM_INITDIALOG) {
    InitConfigDialog(dialog);
    return 1;
  }
  if (message != ui::WM_COMMAND) return 0;
  switch (const int command = ui::CommandId(wParam)) {
    case kRemoveLineButton:
    case kReplaceWordsButton:
    case kAddLineAfterButton:
    case kAddAtOffsetButton:
      ChooseMode(dialog, command);
      return 1;
    case kStartButton:
    case ui::IDOK:
      // The dialog ends only when a window was created; after a refusal it stays open with its
      // fields intact.
      if (StartReplaceRun(dialog)) dialog->end(ui::IDOK);
      return 1;
    case kPreviewButton:
      if (StartReplacePreview(dialog)) dialog->end(ui::IDOK);
      return 1;
    case ui::IDCANCEL:
      dialog->end(ui::IDCANCEL);
      return 1;
    case kLoadButton:
      LoadOrSaveScript(dialog, true);
      return 1;
    case kSaveButton:
      LoadOrSaveScript(dialog, false);
      return 1;
    default:
      return 0;
  }
}

intptr_t dlgReplOpt(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == ui::WM_INITDIALOG) {
    const char separator = Separator(dialog);
    dialog->setText(kSeparatorEdit, separator ? std::string(1, separator) : std::string());
    dialog->setChecked(kFollowLinksBox, FollowLinks(dialog));
    return 1;
  }
  if (message != ui::WM_COMMAND) return 0;
  switch (ui::CommandId(wParam)) {
    case ui::IDOK: {
      const std::string text = dialog->text(kSeparatorEdit);
      // A NUL first character counts as empty too, because a NUL separator stands for "none" in
      // ModeHelpLine. Returning before the assignments keeps the old separator and the old
      // follow-links flag.
      if (text.empty() || text[0] == '\0') {
        dialog->adapter().messageBox(dialog, kEmptySeparatorMessage, kErrorCaption,
                                     ui::MB_ICONERROR);
        return 1;
      }
      // Just the first byte is kept: typing ">>" stores ">". The flag is stored in the same step,
      // so Cancel changes neither value.
      app::SettingsOf(dialog).lastReplace.wordSeparator[0] = text[0];
      app::SettingsOf(dialog).lastReplace.wordSeparator[1] = '\0';
      FollowLinks(dialog) = dialog->isChecked(kFollowLinksBox);
      dialog->end(ui::IDOK);
      return 1;
    }
    case ui::IDCANCEL:
      dialog->end(ui::IDCANCEL);
      return 1;
    default:
      return 0;
  }
}

void RegisterReplaceDialogs(app::ChildKinds& kinds) {
  kinds.addDialog("dlgConfRepl", dlgConfRepl);
  kinds.addDialog("dlgReplOpt", dlgReplOpt);
}

}  // namespace lyr::replace
