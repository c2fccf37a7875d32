// The search configuration dialog "dlgConfig": a new search, or the defaults of a search.
#include "results/search_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "platform/dir_list.h"
#include "platform/fixed_text.h"
#include "platform/paths.h"
#include "platform/ui/adapter.h"
#include "platform/ui/dialog.h"

namespace lyr::search {

// Runs the search configuration dialog over two sets of saved values, reached through pointers
// that the host supplies. DlgConfigProc passes the start message to Init, which fills the controls
// from one set, and button commands to Command. From there StartSearch stores the input as the
// last search and hands a query to the host, while SetDefault stores it as the defaults.
// SetSearchDialogHost has to run before the dialog opens: until then the field pointers are null
// and the host functions empty, so nothing is kept and no search opens.
const TabButton SearchOptionTable[] = {
    {kIgnoreCase, kCtlIgnoreCase},
    {kRecurse, kCtlRecurse},
    {kWholeWordStart, kCtlWholeWord},
    {kWholeWordEnd, kCtlWholeWord},
    {kBinary, kCtlBinary},
    {kJoker, kCtlJoker},
    {kFollowLinks, kCtlFollowLinks},
    {0, 0},
};

const LinkButton LinkButtonTable[] = {
    {kCtlOr, kLinkOr},
    {kCtlXor, kLinkXor},
    {kCtlAnd, kLinkAnd},
    {0, 0},
};

// A binary search looks for word 1 alone and makes no whole-word checks, so these have no effect
// on it.
const int BinaryLockedControls[5] = {kCtlWholeWord, kCtlAnd, kCtlXor, kCtlOr, kCtlWord2};

namespace {

// The host of the dialog's program.
struct HostPart : app::ProgramPart {
  SearchDialogHost host;
};
SearchDialogHost& Host(ui::Dialog* dialog) {
  return app::PartOf<HostPart>(app::ProgramOf(dialog)).host;
}

constexpr std::size_t kCurrentDirMax = 256;  // a current directory put into an empty "dir"
constexpr std::size_t kBrowseSize = 257;     // the directory browser's buffer

// The text of a control, cut to `max` bytes.
std::string Text(const ui::Dialog* dialog, int control, std::size_t max) {
  std::string text = dialog->text(control);
  if (text.size() > max) text.resize(max);
  return text;
}

// Leaves the saved value alone when the host gave no field or a size of 0.
void Store(char* field, std::size_t size, const std::string& text) {
  if (field && size > 0) platform::CopyText(field, size, text);
}

// The value of the first checked link button in table order; 0 when none is checked.
uint8_t CheckedLink(const ui::Dialog* dialog) {
  for (const LinkButton* b = LinkButtonTable; b->control != 0; ++b)
    if (dialog->isChecked(b->control)) return b->link;
  return 0;
}

// Checks the button of `link` and unchecks the other two. Any other value is checked as and,
// the link a search gives it, so that exactly one button shows the link that is used.
void CheckLink(ui::Dialog* dialog, int32_t link) {
  if (link != kLinkOr && link != kLinkXor) link = kLinkAnd;
  for (const LinkButton* b = LinkButtonTable; b->control != 0; ++b)
    dialog->setChecked(b->control, b->link == link);
}

// Changes only whether the controls are enabled. Their text and checks stay, so StartSearch still
// reads word 2 and the link in binary mode.
void ApplyBinary(ui::Dialog* dialog) {
  const bool binary = dialog->isChecked(kCtlBinary);
  for (int control : BinaryLockedControls) dialog->enable(control, !binary);
}

void FillFields(ui::Dialog* dialog, const SearchFields& fields) {
  // The current directory goes into the saved set itself, not just onto the screen, so it remains
  // there even when the dialog is cancelled. A null field is skipped and shown as empty text.
  if (fields.dir && fields.dir[0] == '\0') {
    std::string current = platform::CurrentDirectory();
    if (current.size() > kCurrentDirMax) current.resize(kCurrentDirMax);
    Store(fields.dir, fields.textSize, current);
  }
  dialog->setText(kCtlDir, fields.dir ? fields.dir : "");
  dialog->setText(kCtlMask, fields.mask ? fields.mask : "");
  dialog->setText(kCtlWord1, fields.word1 ? fields.word1 : "");
  dialog->setText(kCtlWord2, fields.word2 ? fields.word2 : "");
  InitTabButton(SearchOptionTable, dialog,
                fields.option ? static_cast<uint32_t>(*fields.option) : 0);
  // Reads the binary check box, so it has to follow the setting of the option boxes.
  ApplyBinary(dialog);
  CheckLink(dialog, fields.wordLink ? *fields.wordLink : 0);
}

// Serves both the opening of the dialog and its Default button. With kDefaultValues (4) the tests
// for 1 and 2 fail, so caption and buttons stay as they are and only the fields are refilled from
// the defaults.
void Init(ui::Dialog* dialog, intptr_t mode) {
  SearchDialogHost& host = Host(dialog);
  dialog->setTextLimit(kCtlWord1, kWordTextLimit);
  dialog->setTextLimit(kCtlWord2, kWordTextLimit);
  if (host.fillHistories) host.fillHistories(dialog);
  if (mode & kNewSearch) {
    dialog->setCaption("Config new search");
    dialog->show(kCtlSearch, true);
    dialog->show(kCtlDefault, true);
    FillFields(dialog, host.last);
  }
  if (mode & (kGrepDefaults | kDefaultValues)) {
    if (mode & kGrepDefaults) {
      dialog->setCaption("Set default param");
      dialog->show(kCtlSetDefault, true);
    }
    FillFields(dialog, host.defaults);
  }
}

void SetDefault(ui::Dialog* dialog) {
  // The const covers the struct alone; its pointers still lead to the saved texts, which are
  // overwritten below.
  const SearchFields& d = Host(dialog).defaults;
  // Keeps a byte for the NUL: a textSize of 100 gives 99. A size of 0 must not wrap round to a
  // huge limit.
  const std::size_t max = d.textSize ? d.textSize - 1 : 0;
  Store(d.mask, d.textSize, Text(dialog, kCtlMask, max));
  Store(d.dir, d.textSize, Text(dialog, kCtlDir, max));
  Store(d.word1, d.textSize, Text(dialog, kCtlWord1, max));
  Store(d.word2, d.textSize, Text(dialog, kCtlWord2, max));
  if (d.option) *d.option = static_cast<int32_t>(CheckTabButton(SearchOptionTable, dialog));
  // With no link button checked the saved link is kept.
  if (const uint8_t link = CheckedLink(dialog); link != 0 && d.wordLink) *d.wordLink = link;
  dialog->end(1);
}

int Message(ui::Dialog* dialog, const std::string& text, const char* caption, uint32_t flags) {
  return dialog->adapter().messageBox(dialog, text, caption, flags);
}

// Both checks come before anything is stored: a directory that cannot be listed or an overlong
// word leaves the histories and the last search untouched and the dialog open for correction.
void StartSearch(ui::Dialog* dialog) {
  SearchDialogHost& host = Host(dialog);
  // The directory that is tested is the one that is searched: read once, whole.
  const std::string dir = Text(dialog, kCtlDir, kPathSize - 2);
  if (!platform::CanListDirectory(dir)) {
    Message(dialog, "Invalid path", "Lyrshell", ui::MB_ICONERROR);
    return;
  }
  const std::string mask = Text(dialog, kCtlMask, kPathSize - 1);
  // The words are read uncut, unlike directory and mask, so that the length check below sees their
  // full size.
  const std::string word1 = dialog->text(kCtlWord1);
  const std::string word2 = dialog->text(kCtlWord2);
  // Words that do not fit the request are refused rather than searched cut.
  for (const std::string* word : {&word1, &word2}) {
    if (word->size() > kMaxWordLength) {
      char text[128];
      std::snprintf(text, sizeof text, "Word %d is longer than %zu characters.",
                    word == &word1 ? 1 : 2, kMaxWordLength);
      Message(dialog, text, "Lyrshell", ui::MB_ICONERROR);
      return;
    }
  }
  if (host.addHistories) host.addHistories(dir.c_str(), mask.c_str(), word1.c_str(), word2.c_str());

  const std::string baseDir = platform::WithSeparator(dir);
  // The saved copy may be cut to textSize, but the query is built from baseDir itself, so the
  // search is not affected.
  Store(host.last.dir, host.last.textSize, baseDir);
  Store(host.last.mask, host.last.textSize, mask);
  const char* exclude = host.excludeMask ? host.excludeMask() : nullptr;

  const uint32_t flags = CheckTabButton(SearchOptionTable, dialog);
  const uint8_t checked = CheckedLink(dialog);
  // Without a checked button the link of the last search applies; it must be read before the field
  // is overwritten below.
  const uint8_t link =
      checked != 0 ? checked : static_cast<uint8_t>(host.last.wordLink ? *host.last.wordLink : 0);
  if (host.last.option) *host.last.option = static_cast<int32_t>(flags);
  if (host.last.wordLink) *host.last.wordLink = link;
  Store(host.last.word1, host.last.textSize, word1);
  Store(host.last.word2, host.last.textSize, word2);

  SearchQuery query;
  const bool built =  // the words were measured above
      BuildSearchQuery({baseDir, mask, exclude ? exclude : "", word1, word2, flags, link}, query);
  // A query that could not be built opens no window, yet the dialog still ends.
  if (built && host.openResults) host.openResults(query);
  dialog->end(1);
}

void Browse(ui::Dialog* dialog) {
  char buffer[kBrowseSize];
  platform::CopyText(buffer, sizeof buffer, Text(dialog, kCtlDir, kBrowseSize - 1));
  DirNameRequest request{dialog, buffer, static_cast<int32_t>(sizeof buffer)};
  // A result other than 0 leaves the directory field as it was.
  if (GetDirName(&request) == 0) dialog->setText(kCtlDir, buffer);
}

void Command(ui::Dialog* dialog, uintptr_t command);

}  // namespace

// Replaces the whole host. Only the pointers of its fields are copied, so the buffers behind them
// must outlive their use by the dialog.
void SetSearchDialogHost(app::Program& program, SearchDialogHost host) {
  app::PartOf<HostPart>(program).host = std::move(host);
}

namespace {

void Command(ui::Dialog* dialog, uintptr_t command) {
  switch (command) {
    case 1:
      // Stands for whichever main button Init made visible; the nested call goes one level deep,
      // since neither control leads back here.
      Command(dialog, dialog->isVisible(kCtlSearch) ? kCtlSearch : kCtlSetDefault);
      break;
    case 2:
      // Ends with the same value as a search or saved defaults, so the caller cannot tell a cancel
      // by it.
      dialog->end(1);
      break;
    case kCtlDefault:
      Init(dialog, kDefaultValues);
      break;
    case kCtlSetDefault:
      SetDefault(dialog);
      break;
    case kCtlBinary:
      ApplyBinary(dialog);
      break;
    case kCtlSearch:
      StartSearch(dialog);
      break;
    case kCtlBrowse:
      Browse(dialog);
      break;
    default:
      break;
  }
}

}  // namespace

intptr_t DlgConfigProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!dialog) return 0;
  if (message == ui::WM_INITDIALOG) {
    Init(dialog, lParam);
    return 1;
  }
  if (message == ui::WM_COMMAND) {
    Command(dialog, wParam);  // a notification (non-zero upper half) names no command here
    return 1;
  }
  return 0;
}

}  // namespace lyr::search
