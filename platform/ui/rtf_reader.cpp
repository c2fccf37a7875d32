// Reading the RTF that the editor generates into the formatted runs of the rich text view.
#include "platform/ui/rtf_reader.h"

#include <cstdint>
#include <map>
#include <string>

namespace lyr::ui {

namespace {

// Turns RTF bytes into runs in one forward pass: read() hands braces to openGroup and closeGroup,
// backslashes to controlSequence and other bytes to text. A stack of groups holds the format and
// destination in force, so closing a group restores its parent's. text() sends each byte by
// destination into a font name, a colour entry or append(), which extends the last run or starts
// another. Fonts and colours are looked up as text is appended, so the tables must come before the
// text that uses them.
enum class Destination { Body, FontTable, ColorTable, Skip };

struct Format {
  int font = -1;       // -1: the view's font
  int halfPoints = 0;  // 0: the view's size
  int color = 0;       // index into the colour table
  bool bold = false;
};

struct Group {
  Format format;
  Destination destination = Destination::Body;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(std::string_view rtf) : in_(rtf) {}

  std::vector<TextRun> read() {
    while (pos_ < in_.size() && !ended_) {
      const char c = in_[pos_++];
      // Only a blank directly before a brace matters, so the flag is saved for closeGroup and
      // cleared at every step; text() sets it again.
      const bool wasBlank = lastWasBlank_;
      lastWasBlank_ = false;
      if (c == '{') {
        openGroup();
      } else if (c == '}') {
        closeGroup(wasBlank);
      } else if (c == '\\') {
        controlSequence();
      } else {
        groupStart_ = false;
        if (!groups_.empty()) text(c, /*literal=*/true);
      }
    }
    return std::move(runs_);
  }

 private:
  void openGroup() {
    // A nested group starts as a copy of its parent, so it inherits the format and also the
    // destination: groups inside a skipped one stay skipped.
    groups_.push_back(groups_.empty() ? Group{} : groups_.back());
    groupStart_ = true;
  }

  void closeGroup(bool afterBlank) {
    groupStart_ = false;
    if (groups_.empty()) return;
    if (groups_.size() == 1) {
      // The blank of the closing " }" is no text.
      if (afterBlank && !runs_.empty()) {
        // The flag is set only after append() stored a blank, so the last run is sure to end in
        // one. A run that held nothing else is dropped.
        runs_.back().text.pop_back();
        if (runs_.back().text.empty()) runs_.pop_back();
      }
      ended_ = true;
    }
    groups_.pop_back();
  }

  void controlSequence() {
    const bool atGroupStart = groupStart_;
    groupStart_ = false;
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      if (c == '\\' || c == '{' || c == '}') {
        text(c, false);
      } else if (c == '\'') {
        const int high = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
        const int low = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
        // With both digits valid, \'e9 gives 14 * 16 + 9 = 233. Otherwise pos_ stays just after
        // the quote and what follows is read as ordinary input.
        if (high >= 0 && low >= 0) {
          pos_ += 2;
          text(static_cast<char>(high * 16 + low), false);
        }
      } else if (c == '*' && atGroupStart && !groups_.empty()) {
        groups_.back().destination = Destination::Skip;
      }
      return;
    }
    // A word is cut at 32 letters; the letters beyond that are read as text.
    const size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasParam = false;
    bool negative = false;
    long param = 0;
    // The minus is taken only when a digit follows; otherwise it stays in the input as text.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasParam = true;
      // The largest value reached is 99999999 * 10 + 9 = 999999999, which fits an int. Further
      // digits are consumed but dropped, so they don't turn into text.
      if (param < 100000000) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) param = -param;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the word's delimiter
    controlWord(word, hasParam, static_cast<int>(param));
  }

  void controlWord(std::string_view word, bool hasParam, int param) {
    if (groups_.empty()) return;
    Group& g = groups_.back();
    if (g.destination == Destination::Skip) return;
    if (word == "fonttbl") {
      g.destination = Destination::FontTable;
      return;
    }
    if (word == "colortbl") {
      g.destination = Destination::ColorTable;
      red_ = green_ = blue_ = 0;
      return;
    }
    if (g.destination == Destination::FontTable) {
      if (word == "f") {
        fontNumber_ = hasParam ? param : 0;
        fonts_[fontNumber_].clear();
      }
      return;
    }
    if (g.destination == Destination::ColorTable) {
      const int value = hasParam ? param : 0;
      if (word == "red") red_ = value;
      if (word == "green") green_ = value;
      if (word == "blue") blue_ = value;
      return;
    }
    Format& f = g.format;
    if (word == "plain") {
      f = Format{};
    } else if (word == "f") {
      f.font = hasParam ? param : 0;
    } else if (word == "fs") {
      // Without a number the size is 24 half points, that is 12 points.
      f.halfPoints = hasParam ? param : 24;
    } else if (word == "cf") {
      f.color = hasParam ? param : 0;
    } else if (word == "b") {
      f.bold = !hasParam || param != 0;
    } else if (word != "par") {
      return;  // header words and words outside the subset
    }
    // Reached only by \par and the format words; from here on blanks and line ends count as text.
    inBody_ = true;
  }

  void text(char c, bool literal) {
    if (groups_.empty()) return;
    Group& g = groups_.back();
    switch (g.destination) {
      case Destination::Skip:
        return;
      case Destination::FontTable:
        if (c == ';')
          fontNumber_ = -1;
        else if (fontNumber_ >= 0)
          fonts_[fontNumber_] += c;
        return;
      case Destination::ColorTable:
        if (c == ';') {
          // Red 255, green 128, blue 0 gives 0xFF8000. A ";" with no components before it adds 0,
          // so an empty first entry still takes index 0.
          colors_.push_back((Clamp(red_) << 16) | (Clamp(green_) << 8) | Clamp(blue_));
          red_ = green_ = blue_ = 0;
        }
        return;
      case Destination::Body:
        break;
    }
    if (!inBody_) {
      // An escaped blank such as \'20 is not literal, so it is kept and starts the body.
      if (literal && (c == ' ' || c == '\r' || c == '\n')) return;  // between the header parts
      inBody_ = true;
    }
    append(c, g.format);
    lastWasBlank_ = literal && c == ' ';
  }

  static uint32_t Clamp(int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

  void append(char c, const Format& f) {
    const std::string* face = &kNoFace;
    if (f.font >= 0) {
      auto it = fonts_.find(f.font);
      if (it != fonts_.end()) face = &it->second;
    }
    // Odd sizes round down: 21 half points give 10. Zero stays 0, the view's size.
    const int points = f.halfPoints / 2;
    const uint32_t color =
        f.color >= 0 && static_cast<size_t>(f.color) < colors_.size() ? colors_[f.color] : 0;
    if (!runs_.empty()) {
      TextRun& last = runs_.back();
      // Resolved values are compared, not table numbers, so two font numbers with the same name
      // share a run.
      if (last.face == *face && last.pointSize == points && last.color == color &&
          last.bold == f.bold) {
        last.text += c;
        return;
      }
    }
    runs_.push_back(TextRun{std::string(1, c), *face, points, color, f.bold});
  }

  static inline const std::string kNoFace;

  std::string_view in_;
  size_t pos_ = 0;
  std::vector<Group> groups_;
  std::vector<TextRun> runs_;
  std::map<int, std::string> fonts_;
  std::vector<uint32_t> colors_;
  int fontNumber_ = -1;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool inBody_ = false;
  bool groupStart_ = false;
  bool lastWasBlank_ = false;
  bool ended_ = false;
};

}  // namespace

std::vector<TextRun> ReadRtf(std::string_view rtf) { return Reader(rtf).read(); }

}  // namespace lyr::ui
