// liblyrkit.so: the utility library's public interface, the only symbols the library exports.
#pragma once

#include <cstdint>

#if defined(LYRKIT_BUILDING)
#define LYRKIT_API __attribute__((visibility("default")))
#else
#define LYRKIT_API
#endif

namespace lyr::ui {
class Dialog;
class Window;
}  // namespace lyr::ui

extern "C" {

// ---- Mask matching --------------------------------------------------------------------------
// Tells whether `name` matches one of the masks of `masks` (masks separated by ';', ' ' or ',';
// '*' is the only wildcard: any run of characters, as in a shell glob; every other character,
// '?' included, stands for itself). Bit 0x01 of `options`: letters compare without regard to case.
// Returns 2 when the name or the list is empty, 1 on a match, 0 otherwise. Thread-safe, no state.
LYRKIT_API int32_t DoesStrMatchMask(const char* name, const char* masks, int32_t options);

// ---- Ini settings tables --------------------------------------------------------------------
// Entry kinds: 0 text (storage is a char buffer of `size` bytes, default a text), 1 and 2 integer
// (storage is an int32_t, default the value itself). Any other kind is skipped.
struct SettingsEntry {
  const char* keyName;   // null ends the section's entries
  uint32_t kind;
  void* storage;
  intptr_t defaultValue; // kind 0: const char* of the default text; kinds 1, 2: the value
  int32_t size;          // kind 0: buffer capacity, NUL included; kinds 1, 2: 0
};

struct SettingsSection {
  const char* sectionName;  // null ends the table
  const SettingsEntry* entries;  // the library only reads the table
};

// Every entry's variable receives the file's value or the entry's default. The file is looked up
// by its bare name (program directory, current directory, PATH), else taken in the current
// directory. Always returns 0.
LYRKIT_API int32_t LoadIni(const char* fileName, const SettingsSection* table);
// Every entry's variable is written into the file (created when missing). Always returns 0.
LYRKIT_API int32_t UpdateIni(const char* fileName, const SettingsSection* table);

// ---- Check-box tables -----------------------------------------------------------------------
#pragma pack(push, 1)
struct TabButton {
  uint32_t mask;     // 0 ends the table
  uint16_t control;  // control number of the check box or radio button
};
#pragma pack(pop)
static_assert(sizeof(TabButton) == 6, "check-box table records are packed, six bytes each");

// Checks each control whose mask shares a bit with `options`, unchecks the others, in table
// order. Returns `options` unchanged.
LYRKIT_API uint32_t InitTabButton(const TabButton* table, lyr::ui::Dialog* dialog, uint32_t options);
// The OR of the masks of every checked control of the table.
LYRKIT_API uint32_t CheckTabButton(const TabButton* table, lyr::ui::Dialog* dialog);

// ---- Directory browser ----------------------------------------------------------------------
struct DirNameRequest {
  lyr::ui::Window* owner;  // owner of the dialog
  char* path;              // in: starting directory or null (current directory); out: the choice
  int32_t size;            // in: capacity of `path`; out: length of the chosen path
};

// Runs the "GETDIRNAME" dialog modally. 0: OK (path and size hold the choice), 1: cancelled,
// -1: the dialog could not be shown.
LYRKIT_API int32_t GetDirName(DirNameRequest* request);
// The dialog procedure of "GETDIRNAME".
LYRKIT_API intptr_t DlgGDNProc(lyr::ui::Dialog* dialog, uint32_t message, uintptr_t wParam,
                               intptr_t lParam);

}  // extern "C"

namespace lyr::kit {

// Control numbers of "GETDIRNAME" (its OK button is the dialog manager's IDOK).
enum GetDirNameControl : int {
  kDirList = 100,    // list box: the subdirectories of the shown path, "[name]", with "[..]"
  kPathText = 101,   // static: the shown path
  kRootList = 102,   // list box: the file-system roots
  kListLabel = 105,  // the two statics that name the lists
};

}  // namespace lyr::kit
