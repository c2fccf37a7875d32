// The replace script: its modes, its rules, and the check and parse of a script's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replace/expected.h"

namespace lyr::replace {

// ReplaceMode: what the rules of a script do (the value stored as the last mode).
enum ReplaceMode : uint32_t {
  ReplaceWords = 1,  // WORD1>WORD2: every occurrence of WORD1 becomes WORD2
  RemoveLine = 2,    // WORD: every line that contains WORD is left out
  AddLineAfter = 4,  // WORD>LINE: LINE is written after every line that contains WORD
  AddAtOffset = 8,   // OFF>LINE: LINE is inserted after the first OFF lines of the file
};

constexpr char kDefaultSeparator = '>';
constexpr size_t kMaxPartLength = 128;     // longest part 1 or part 2 of a rule line
constexpr size_t kMaxScriptLine = 1022;    // a script line is cut to this many bytes
constexpr uint32_t kMaxRuleCount = 65535;  // the rule count is a 16-bit value

// One rule of a script. Texts are NUL-terminated; the lengths count their bytes. A rule holds
// all its texts, so rules may be copied and moved freely.
struct ReplaceRule {
  char word1[kMaxPartLength + 1] = {};  // part 1 (unused in AddAtOffset mode)
  int32_t offset = 0;                   // AddAtOffset mode: the line count read from part 1
  uint32_t length1 = 0;
  char word2[kMaxPartLength + 1] = {};  // part 2 (empty in RemoveLine mode)
  uint32_t length2 = 0;
  char folded1[kMaxPartLength + 1] = {};  // word1 with "A" to "Z" lower-cased

  // The text the rule writes (AddLineAfter, AddAtOffset): its word2.
  const char* insertText() const { return word2; }
};

// Sets part 1 and part 2 of a rule (each cut to 128 bytes): word1, length1, folded1, word2 and
// length2. `offset` is left as it is.
void SetRuleParts(ReplaceRule& rule, std::string_view part1, std::string_view part2);

// Kinds of a script line.
enum ScriptLineKind : int {
  kFaultyOrEmptyLine = 0,  // empty, begins with the separator, or a part over 128 bytes
  kOnePartLine = 1,        // no separator
  kTwoPartLine = 2,        // WORD1 separator WORD2 (part 2 may be empty)
};

// The kind of `line` (cut to kMaxScriptLine bytes first) when split at its first `separator`.
int ClassifyScriptLine(std::string_view line, char separator);

// What is wrong with a script: the message the user is shown (the caption is the front end's:
// "Replace ERROR" in the dialog) and the 1-based number of the line it is about (0: none).
struct ScriptError {
  std::string text;
  int line = 0;
};

// Checks the script's `lines` (without their line breaks, the first line numbered 1) for `mode`
// and gives the number of rules (at least 1), or what is wrong: "syntaxe error in line %i" with
// that line (no lines at all are an error in line 1; a script of more than 65,535 rules is an
// error in the first line past them); "the word separator is empty: choose one in the replace
// options" for an empty separator ('\0'); "You must select a MODE !!!" for an unknown mode.
Expected<uint32_t, ScriptError> CheckReplaceScript(std::span<const std::string> lines,
                                                   uint32_t mode, char separator);

// Fills `rules[0..ruleCount)` from the script's `lines`. Call it only after CheckReplaceScript
// gave `ruleCount` for the same lines, mode and separator. In AddAtOffset mode the rules come
// out sorted by offset (compared as unsigned 32-bit numbers, stable).
void ParseReplaceScript(std::span<const std::string> lines, uint32_t mode, char separator,
                        ReplaceRule* rules, uint32_t ruleCount);

// The rules of the script's `lines`: CheckReplaceScript, then ParseReplaceScript.
Expected<std::vector<ReplaceRule>, ScriptError> ReadReplaceScript(
    std::span<const std::string> lines, uint32_t mode, char separator);

}  // namespace lyr::replace
