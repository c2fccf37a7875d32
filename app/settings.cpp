// The program's persistent settings: the variables, ProgramSettings, the results font text.
#include "app/settings.h"

#include <algorithm>
#include <cstring>

#include "platform/ini.h"

namespace lyr::app {

SearchSettings LastSearch{};
SearchSettings DefaultSearch{};
ReplaceSettings LastReplace{};
GeneralSettings General{};
std::atomic<uint32_t> GeneralOptions{0};
FontDescription ResultsFont;

namespace {

// The "gow" entry's storage: LoadIni and UpdateIni write and read a plain 32-bit integer.
int32_t gowStorage = 0;

intptr_t Text(const char* text) { return reinterpret_cast<intptr_t>(text); }

constexpr uint32_t kText = 0, kOption = 1, kWord = 2;

const SettingsEntry kLastSearch[] = {
    {"mask", kText, LastSearch.mask, Text(""), kSettingTextSize},
    {"option", kOption, &LastSearch.option, 0, 0},
    {"word link", kOption, &LastSearch.wordLink, 0, 0},
    {"word1", kText, LastSearch.word1, Text(""), kSettingTextSize},
    {"word2", kText, LastSearch.word2, Text(""), kSettingTextSize},
    {"dir", kText, LastSearch.dir, Text(""), kSettingTextSize},
    {nullptr, 0, nullptr, 0, 0},
};

const SettingsEntry kDefaultSearch[] = {
    {"mask", kText, DefaultSearch.mask, Text(""), kSettingTextSize},
    {"option", kOption, &DefaultSearch.option, 0, 0},
    {"word link", kOption, &DefaultSearch.wordLink, 0, 0},
    {"word1", kText, DefaultSearch.word1, Text(""), kSettingTextSize},
    {"word2", kText, DefaultSearch.word2, Text(""), kSettingTextSize},
    {"dir", kText, DefaultSearch.dir, Text(""), kSettingTextSize},
    {nullptr, 0, nullptr, 0, 0},
};

const SettingsEntry kLastReplace[] = {
    {"mask", kText, LastReplace.mask, Text(""), kSettingTextSize},
    {"dir", kText, LastReplace.dir, Text(""), kSettingTextSize},
    {"option", kOption, &LastReplace.option, 0, 0},
    {"mode", kOption, &LastReplace.mode, 0, 0},
    {"WordSeparator", kText, LastReplace.wordSeparator, Text(">"), kWordSeparatorSize},
    {nullptr, 0, nullptr, 0, 0},
};

const SettingsEntry kGeneralOptions[] = {
    {"gow", kWord, &gowStorage, 0, 0},
    {"editor", kText, General.editor, Text("xdg-open"), kSettingTextSize},
    {"LastX", kWord, &General.lastX, 10, 0},
    {"LastCx", kWord, &General.lastCx, 620, 0},
    {"LastY", kWord, &General.lastY, 10, 0},
    {"LastCy", kWord, &General.lastCy, 460, 0},
    {"GrepFont", kText, General.grepFont, Text(""), kSettingTextSize},
    {"ExMask", kText, General.exMask, Text(kDefaultExMask), kSettingTextSize},
    {nullptr, 0, nullptr, 0, 0},
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const SettingsSection ProgramSettings[] = {
    {"last search", kLastSearch},
    {"default search", kDefaultSearch},
    {"last replace", kLastReplace},
    {"general options", kGeneralOptions},
    {nullptr, nullptr},
};

uint32_t FixGeneralOptions(uint32_t word) {
  return (word & kStartMask) == 0 ? word | kStartNone : word;
}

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

bool LoadSettings(const char* fileName) {
  LoadIni(fileName, ProgramSettings);
  GeneralOptions.store(FixGeneralOptions(static_cast<uint32_t>(gowStorage)));
  ResultsFont = FontDescription();
  return General.grepFont[0] != '\0' && ParseFontText(General.grepFont, ResultsFont);
}

void StageGeneralOptions() { gowStorage = static_cast<int32_t>(GeneralOptions.load()); }

void SaveSettings(const char* fileName) {
  const std::string font = FormFontText(ResultsFont);
  const size_t n = std::min(font.size(), sizeof General.grepFont - 1);
  std::memcpy(General.grepFont, font.data(), n);
  General.grepFont[n] = '\0';
  StageGeneralOptions();
  UpdateIni(fileName, ProgramSettings);
}

}  // namespace lyr::app
