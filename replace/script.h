// The replace script: its modes, its rules, and the check and parse of a script's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lyr::replace {

class ReplaceSink;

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

// One rule of a script. Texts are NUL-terminated; the lengths count their bytes.
struct ReplaceRule {
  char word1[kMaxPartLength + 1] = {};  // part 1 (unused in AddAtOffset mode)
  int32_t offset = 0;                   // AddAtOffset mode: the line count read from part 1
  uint32_t length1 = 0;
  const char* insertText = nullptr;     // the text the rule writes: some rule's word2
  char word2[kMaxPartLength + 1] = {};  // part 2 (empty in RemoveLine mode)
  uint32_t length2 = 0;
  char folded1[kMaxPartLength + 1] = {};  // word1 with "A" to "Z" lower-cased
};

// Sets part 1 and part 2 of a rule (each cut to 128 bytes): word1, length1, folded1, word2,
// length2, and insertText referring to the rule's own word2. `offset` is left as it is.
void SetRuleParts(ReplaceRule& rule, std::string_view part1, std::string_view part2);

// Kinds of a script line.
enum ScriptLineKind : int {
  kFaultyOrEmptyLine = 0,  // empty, begins with the separator, or a part over 128 bytes
  kOnePartLine = 1,        // no separator
  kTwoPartLine = 2,        // WORD1 separator WORD2 (part 2 may be empty)
};

// The kind of `line` (cut to kMaxScriptLine bytes first) when split at its first `separator`.
int ClassifyScriptLine(std::string_view line, char separator);

// Checks the script's `lines` (without their line breaks, the first line numbered 1) for `mode`
// and returns the number of rules, or 0 after an error, for which it has shown "syntaxe error in
// line %i" (caption "Replace ERROR") through owner.messageBox; no lines at all are an error in
// line 1. An empty separator ('\0') or an unknown mode is refused with a message of its own and
// gives 0.
uint32_t CheckReplaceScript(std::span<const std::string> lines, uint32_t mode, char separator,
                            ReplaceSink& owner);

// Fills `rules[0..ruleCount)` from the script's `lines`. Call it only after CheckReplaceScript
// returned `ruleCount` for the same lines, mode and separator. In AddAtOffset mode the rules come
// out sorted by offset (compared as unsigned 32-bit numbers, stable): `offset` and `insertText`
// move between rules, the texts stay where they are, so the array must not be copied or moved
// afterwards.
void ParseReplaceScript(std::span<const std::string> lines, uint32_t mode, char separator,
                        ReplaceRule* rules, uint32_t ruleCount);

}  // namespace lyr::replace
