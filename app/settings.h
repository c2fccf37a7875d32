// The program's persistent settings: their object, its table and the results font.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "lyrkit/lyrkit.h"
#include "lyrkit/masks.h"

namespace lyr::app {

// The settings file, a bare name looked up along the search path (see LoadIni).
inline constexpr const char* kSettingsFileName = "Lyrgrep.ini";

// Capacity, NUL included, of the text settings; "WordSeparator" holds one character.
inline constexpr int kSettingTextSize = 1024;
// The default of "ExMask": the files a search or a replace leaves out unless told otherwise.
inline constexpr const char* kDefaultExMask = kit::kDefaultExcludeMask;
inline constexpr int kWordSeparatorSize = 2;

// Section "last search" or "default search".
struct SearchSettings {
  char mask[kSettingTextSize];   // "mask"
  int32_t option;                // "option": SearchFlags
  int32_t wordLink;              // "word link": WordLink
  char word1[kSettingTextSize];  // "word1"
  char word2[kSettingTextSize];  // "word2"
  char dir[kSettingTextSize];    // "dir": base directory; empty means the current directory
};

// Section "last replace".
struct ReplaceSettings {
  char mask[kSettingTextSize];             // "mask"
  char dir[kSettingTextSize];              // "dir"
  int32_t option;                          // "option": ignore case, recurse, whole word
  int32_t mode;                            // "mode": ReplaceMode
  char wordSeparator[kWordSeparatorSize];  // "WordSeparator": separates a rule's two sides
};

// Section "general options", except "gow" (GeneralOptions below).
struct GeneralSettings {
  char editor[kSettingTextSize];  // "editor": the external editor, a program name or path
  int32_t lastX;                  // "LastX", "LastCx", "LastY", "LastCy": the frame window's
  int32_t lastCx;                 //   restored rectangle (left, width, top, height)
  int32_t lastY;
  int32_t lastCy;
  char grepFont[kSettingTextSize];  // "GrepFont": the text form of ResultsFont
  char exMask[kSettingTextSize];    // "ExMask": the exclude mask, a MaskList
  int32_t searchThreads;            // "SearchThreads": a search run's worker threads; 0 (or
                                    //   less): one per core
  // "EditorArgs": the external editor's arguments with %f (file) and %l (line); empty: the file.
  char editorArguments[kSettingTextSize];
  int32_t journalLimit;  // "JournalLimit": MiB the run journals may take (0 or less: 1024)
};

// The bytes the run journals may take by the "JournalLimit" setting (in MiB; 0 or less: 1 GiB).
uint64_t JournalLimitBytes(int32_t setting);

// The worker threads a search run of the results window uses: `setting` when positive (at most
// 1024), else one per core.
int SearchThreadCount(int32_t setting);

enum : uint32_t {
  kKeepBackup = 0x1,           // keep the ".bak" copy of a file the program rewrites
  kSyntaxHighlight = 0x2,      // C keyword highlighting in editor windows (on in a new file)
  kStartReplace = 0x20000000,  // at start-up, open the replace configuration dialog
  kStartSearch = 0x40000000,   // at start-up, open the search configuration dialog
  kStartNone = 0x80000000,     // at start-up, open nothing
  kStartMask = 0xE0000000,     // the start-up action bits
};

// The word after the fix-up made right after loading: with none of the start-up bits set, the
// start-up action "none" is set; any other word is returned as it is.
uint32_t FixGeneralOptions(uint32_t word);

// The description of the results font: the three persisted fields and the two fixed ones of a
// logical font. The font object made from it belongs to the frame (a port object).
struct FontDescription {
  static constexpr size_t kFaceNameMax = 31;  // characters, a longer face name is cut
  std::string face;                           // empty: none
  int32_t weight = 0;                         // positive; 400 is normal
  int32_t height = 0;                         // negative: the character height in logical units
  uint8_t quality = 1;                        // draft quality
  uint8_t pitch = 1;                          // fixed pitch
};

// The program's settings. One object lives for the whole run; the main thread alone reads and
// changes it (dialogs change it in memory; LoadSettings and SaveSettings move it to and from the
// file). Neither copied nor moved: its table points into it.
class Settings {
 public:
  Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  SearchSettings lastSearch{};     // "last search"
  SearchSettings defaultSearch{};  // "default search"
  ReplaceSettings lastReplace{};   // "last replace"
  GeneralSettings general{};       // "general options" but "gow"
  // GeneralOptions, key "gow". The one setting that worker threads read (the keep-backup bit,
  // read by the replace engine at the end of each file), hence atomic: a worker may be handed
  // its address. Only LoadSettings and SaveSettings move it to and from the table's "gow" entry.
  std::atomic<uint32_t> generalOptions{0};
  // The results font's description. Its font object exists only when a complete description was
  // loaded (LoadSettings returned true) or the user chose a font.
  FontDescription resultsFont;

  // Sections "last search", "default search", "last replace", "general options" with every key,
  // kind, default and capacity, over this object's variables. Ends with a null section.
  const SettingsSection* table() const { return sections_; }

 private:
  friend bool LoadSettings(Settings&, const char*);
  friend void StageGeneralOptions(Settings&);
  // The "gow" entry's storage: LoadIni and UpdateIni write and read a plain 32-bit integer.
  int32_t gowStorage_ = 0;
  static std::array<SettingsEntry, 7> SearchEntries(SearchSettings& search);
  std::array<SettingsEntry, 7> lastSearchEntries_;
  std::array<SettingsEntry, 7> defaultSearchEntries_;
  SettingsEntry lastReplaceEntries_[6];
  SettingsEntry generalEntries_[12];
  SettingsSection sections_[5];
};

// Reads a "GrepFont" text ("face,weight,height", items in any order) into `font`: an item that
// begins with an ASCII letter is the face name (trailing blanks kept, cut to kFaceNameMax), any
// other item a decimal number: positive the weight, negative the height, 0 ignored; a later item
// of the same sort replaces an earlier one. The fields seen are set even when others are missing.
// True only when a face name, a weight and a height were all seen: then the font object is made.
bool ParseFontText(std::string_view text, FontDescription& font);

// The "GrepFont" text of a description: "%s,%i,%i" of face, weight, height.
std::string FormFontText(const FontDescription& font);

// Start-up: LoadIni of the settings file with the table of `settings`, the GeneralOptions fix-up,
// then the results font from "GrepFont" (reset first). Returns true when the font text was
// complete, that is when the frame is to create the font object. `fileName` may be a path.
bool LoadSettings(Settings& settings, const char* fileName = kSettingsFileName);

// Shutdown, after the frame has stored its rectangle into `general`: forms "GrepFont" from the
// results font (whether or not a font object exists), then UpdateIni of the settings file. The
// frame deletes its font object itself. A refused write is not reported.
void SaveSettings(Settings& settings, const char* fileName = kSettingsFileName);

// Moves GeneralOptions into the table's "gow" entry; SaveSettings does this before UpdateIni.
// For callers that form the file's text themselves (lyrsettings).
void StageGeneralOptions(Settings& settings);

}  // namespace lyr::app
