// The editor window of master mode: one text file in a rich text view, loaded with C keyword
// highlighting or as plain text, saved back by the frame's Update command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace lyr::editor {

// The record of one editor window, owned by the window from its creation to its destruction and
// kept in its user data; it also stands in the program's EditorList.
struct EditorWindow {
  std::string fileName;         // path of the file, also the window caption
  std::FILE* stream = nullptr;  // open only while the file is being loaded or saved
  uint8_t streamState = 0;      // highlighted load: 0 prologue not yet sent, 1 lines, 2 done
  ui::Window* window = nullptr;
  ui::RichText* richEdit = nullptr;
  ui::StatusBar* statusBar = nullptr;
  uint16_t statusHeight = 0;     // height of the status bar
  EditorWindow* next = nullptr;  // the next record of the list

  // Of the highlighting reader: converted text not yet handed over, from `pendingAt` on, and
  // whether the first line of the file has been read.
  std::string pending;
  size_t pendingAt = 0;
  bool firstLineRead = false;
  // The bytes read from the file while loading, to check the view against; empty afterwards.
  std::string loadedBytes;
  // The file could not be read whole: saving it would lose the part not shown.
  bool loadFailed = false;
  // The view would not give the file's bytes back as they are: the window does not stay open.
  bool refused = false;
};

// The open editor windows of a program, the most recently opened first: a part of the program.
struct EditorList : app::ProgramPart {
  EditorWindow* head = nullptr;
};
// The first record of the program's list (null when no editor window is open).
inline EditorWindow*& EditorListOf(app::Program& program) {
  return app::PartOf<EditorList>(program).head;
}

// Texts of the status bar: its first part holds the position display, the second the save
// messages.
inline constexpr std::string_view kPositionLabel = "(l:c) =";
inline constexpr std::string_view kUpdatingText = "Updating file...";
inline constexpr std::string_view kUpdatedText = "File updated.";
inline constexpr std::string_view kNotUpdatedText = "File not updated: it could not be written.";
inline constexpr std::string_view kBackupFailedText =
    "File not updated: its .bak copy could not be written.";
inline constexpr std::string_view kNotLoadedText =
    "File not updated: it could not be read whole when it was opened.";
// The message of a file the view would not give back byte for byte ("%s": the file name).
inline constexpr const char* kRefusedText =
    "%s\ncannot be edited here: the editor would not keep all of its bytes as they are (line "
    "ends, NUL bytes or characters it cannot show). The file was not opened.";
inline constexpr const char* kRefusedCaption = "Lyrgrep Error";
// The question when a window with changes not saved closes ("%s": the file name): Yes saves the
// file and closes, No closes without saving, Cancel keeps the window open.
inline constexpr const char* kUnsavedText =
    "%s\nhas changes that are not saved.\n\nSave them into the file before the window closes?";
inline constexpr const char* kUnsavedCaption = "Lyrshell";

// Makes a record for `fileName` at the head of the program's list and creates an editor window on
// it in the MDI client of `program` (the window loads the file). Null, with nothing left behind,
// when there is no MDI client or the window cannot be made, and when the view would not give the
// file's bytes back unchanged: then a message box says so and the window is closed again.
EditorWindow* OpenEditorWindow(app::Program& program, std::string_view fileName);

// The first record of the program's list whose file is `fileName`: the same name, or the same
// existing file under another name (names are compared as the file system does). Null when none.
EditorWindow* FindEditorWindow(app::Program& program, std::string_view fileName);

// Writes the view's text to the file, byte for byte. The new text goes to a new file that
// replaces the old one only once it was written whole; with "&keep .bak file" on, the ".bak" copy
// gets the content the file had before (an older ".bak" is replaced). The second part of the
// status bar shows "Updating file...", then "File updated." or why the file was not updated.
// True when the file was updated.
bool SaveEditorWindow(EditorWindow* editor);

// The window procedure of class "MdiEdit". WM_CLOSE with changes not saved asks kUnsavedText
// first; a cancelled question or a failed save leaves the window open.
intptr_t MdiEditProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The position display: "(l:c) =" followed by the line and the column (both from 1) of the
// view's caret, as "%s%i:%i".
std::string PositionText(const ui::RichText& view);

}  // namespace lyr::editor
