// The program's persistent settings: their object and table, the results font text.
#include "app/settings.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/ini.h"

namespace lyr::app {

namespace {

// Binds the settings in memory to the settings file through tables whose entries point at the
// object's own fields; loading and saving hand the same table to LoadIni and UpdateIni. Two values
// need a step of their own: the general options word lives in an atomic and passes through
// gowStorage_, and the results font passes through the grepFont text. Loading therefore converts
// after the file is read, and saving converts before it is written.
intptr_t Text(const char* text) { return reinterpret_cast<intptr_t>(text); }

constexpr uint32_t kText = 0, kOption = 1, kWord = 2;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// The keys of a search section, in the order the file has them, over `search`'s fields.
std::array<SettingsEntry, 7> Settings::SearchEntries(SearchSettings& search) {
  // The entry with the null name closes the list and counts among the 7, so a new key also needs a
  // larger array size here and in the header.
  return {{
      {"mask", kText, search.mask, Text(""), kSettingTextSize},
      {"option", kOption, &search.option, 0, 0},
      {"word link", kOption, &search.wordLink, 0, 0},
      {"word1", kText, search.word1, Text(""), kSettingTextSize},
      {"word2", kText, search.word2, Text(""), kSettingTextSize},
      {"dir", kText, search.dir, Text(""), kSettingTextSize},
      {nullptr, 0, nullptr, 0, 0},
  }};
}

// The fourth value of an entry is its default: a plain number for options and words, a pointer
// cast to an integer for texts. The fifth is the text's capacity, 0 for numbers.
Settings::Settings()
    : lastSearchEntries_{SearchEntries(lastSearch)},
      defaultSearchEntries_{SearchEntries(defaultSearch)},
      lastReplaceEntries_{
          {"mask", kText, lastReplace.mask, Text(""), kSettingTextSize},
          {"dir", kText, lastReplace.dir, Text(""), kSettingTextSize},
          {"option", kOption, &lastReplace.option, 0, 0},
          {"mode", kOption, &lastReplace.mode, 0, 0},
          {"WordSeparator", kText, lastReplace.wordSeparator, Text(">"), kWordSeparatorSize},
          {nullptr, 0, nullptr, 0, 0},
      },
      generalEntries_{
          {"gow", kWord, &gowStorage_, kSyntaxHighlight, 0},
          {"editor", kText, general.editor, Text("xdg-open"), kSettingTextSize},
          {"LastX", kWord, &general.lastX, 10, 0},
          {"LastCx", kWord, &general.lastCx, 620, 0},
          {"LastY", kWord, &general.lastY, 10, 0},
          {"LastCy", kWord, &general.lastCy, 460, 0},
          {"GrepFont", kText, general.grepFont, Text(""), kSettingTextSize},
          {"ExMask", kText, general.exMask, Text(kDefaultExMask), kSettingTextSize},
          {"SearchThreads", kWord, &general.searchThreads, 0, 0},
          {"EditorArgs", kText, general.editorArguments, Text(""), kSettingTextSize},
          {"JournalLimit", kWord, &general.journalLimit, 1024, 0},
          {nullptr, 0, nullptr, 0, 0},
      },
      sections_{
          {"last search", lastSearchEntries_.data()},
          {"default search", defaultSearchEntries_.data()},
          {"last replace", lastReplaceEntries_},
          {"general options", generalEntries_},
          {nullptr, nullptr},
      } {}

int SearchThreadCount(int32_t setting) {
  if (setting > 0) return setting < 1024 ? setting : 1024;
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number of cores is unknown; one thread is used
  // then.
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 1024u));
}

uint64_t JournalLimitBytes(int32_t setting) {
  // Widened to 64 bits before the shift from MiB to bytes: a setting of 4096 gives 4294967296,
  // which 32 bits could not hold.
  return static_cast<uint64_t>(setting > 0 ? setting : 1024) << 20;
}

uint32_t FixGeneralOptions(uint32_t word) {
  // For example, 0x2 becomes 0x80000002, while 0x40000002 already has a start-up bit and stays.
  return (word & kStartMask) == 0 ? word | kStartNone : word;
}

// Splits at commas and sorts each item by its first character or its sign, not by its position.
// "Courier,400,-13" and "-13,Courier,400" both give face Courier, weight 400 and height -13, and
// return true.
bool ParseFontText(std::string_view text, FontDescription& font) {
  bool face = false, weight = false, height = false;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const size_t comma = text.find(',', pos);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    const std::string_view item = text.substr(pos, end - pos);
    if (!item.empty() && IsAsciiLetter(item.front())) {
      font.face.assign(item.substr(0, FontDescription::kFaceNameMax));
      face = true;
    } else if (const int32_t n = platform::ParseProfileInt(item); n > 0) {
      font.weight = n;
      weight = true;
    } else if (n < 0) {
      font.height = n;
      height = true;
    }
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return face && weight && height;
}

std::string FormFontText(const FontDescription& font) {
  return font.face + "," + std::to_string(font.weight) + "," + std::to_string(font.height);
}

bool LoadSettings(Settings& settings, const char* fileName) {
  LoadIni(fileName, settings.table());
  settings.generalOptions.store(FixGeneralOptions(static_cast<uint32_t>(settings.gowStorage_)));
  // Reset before parsing, so a part missing from the text has its default and not a value from an
  // earlier load.
  settings.resultsFont = FontDescription();
  return settings.general.grepFont[0] != '\0' &&
         ParseFontText(settings.general.grepFont, settings.resultsFont);
}

void StageGeneralOptions(Settings& settings) {
  settings.gowStorage_ = static_cast<int32_t>(settings.generalOptions.load());
}

void SaveSettings(Settings& settings, const char* fileName) {
  GeneralSettings& general = settings.general;
  // A description without a font forms ",0,0", which ParseFontText reports as incomplete at the
  // next load because it has no face.
  const std::string font = FormFontText(settings.resultsFont);
  // One byte is kept back for the NUL, so at most 1023 bytes of the text are copied.
  const size_t n = std::min(font.size(), sizeof general.grepFont - 1);
  std::memcpy(general.grepFont, font.data(), n);
  general.grepFont[n] = '\0';
  // Must come before UpdateIni: the table's "gow" entry points at gowStorage_, not at the atomic,
  // and without this step the file would get the word as it was last staged or loaded.
  StageGeneralOptions(settings);
  UpdateIni(fileName, settings.table());
}

}  // namespace lyr::app
