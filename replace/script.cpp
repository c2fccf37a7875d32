// The replace script: the kinds of its lines, the syntax check and the parse into rules.
#include "replace/script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ascii.h"

namespace lyr::replace {

namespace {

// Turns script lines into rules in two passes: the check counts the rules or finds a faulty line,
// then the parse fills an array of that size without checking again. Both passes must therefore
// get the same lines, mode and separator. Both also shorten a line here before looking for the
// separator, so they agree on where its parts end.
std::string_view Cut(std::string_view line) { return line.substr(0, kMaxScriptLine); }

void CopyPart(char* to, std::string_view part) {
  part = part.substr(0, kMaxPartLength);
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!part.empty()) std::memcpy(to, part.data(), part.size());
  to[part.size()] = '\0';
}

}  // namespace

void SetRuleParts(ReplaceRule& rule, std::string_view part1, std::string_view part2) {
  part1 = part1.substr(0, kMaxPartLength);
  part2 = part2.substr(0, kMaxPartLength);
  CopyPart(rule.word1, part1);
  rule.length1 = static_cast<uint32_t>(part1.size());
  // The view is one byte longer than the part to take in the NUL that CopyPart has just written,
  // so word1 must be filled first.
  platform::AsciiLowerCopy(std::string_view(rule.word1, part1.size() + 1), rule.folded1);
  CopyPart(rule.word2, part2);
  rule.length2 = static_cast<uint32_t>(part2.size());
}

int ClassifyScriptLine(std::string_view line, char separator) {
  line = Cut(line);
  if (line.empty() || line.front() == separator) return kFaultyOrEmptyLine;
  const size_t at = line.find(separator);
  if (at == std::string_view::npos)
    return line.size() > kMaxPartLength ? kFaultyOrEmptyLine : kOnePartLine;
  // `at` is the length of part 1, and what follows the separator is part 2: "ab>c" gives 2 and 4 -
  // 2 - 1 = 1. Later separators belong to part 2, so "a>b>c" has the part "b>c".
  if (at > kMaxPartLength || line.size() - at - 1 > kMaxPartLength) return kFaultyOrEmptyLine;
  return kTwoPartLine;
}

Expected<uint32_t, ScriptError> CheckReplaceScript(std::span<const std::string> lines,
                                                   uint32_t mode, char separator) {
  if (separator == '\0')
    return Unexpected(
        ScriptError{"the word separator is empty: choose one in the replace options", 0});
  if (mode != ReplaceWords && mode != RemoveLine && mode != AddLineAfter && mode != AddAtOffset)
    return Unexpected(ScriptError{"You must select a MODE !!!", 0});
  // The kind must match exactly: a separator makes a line faulty in RemoveLine mode, and its
  // absence does in the others.
  const int expected = mode == RemoveLine ? kOnePartLine : kTwoPartLine;
  uint32_t count = 0;
  int faulty = 0;  // 1-based line number of the error; 0: none
  // Goes from the last line up, so of several faulty lines the lowest one in the script is
  // reported. The index is signed so that it can pass below 0 and end the loop.
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    if (ClassifyScriptLine(line, separator) == expected) {
      if (count == kMaxRuleCount) {
        faulty = i + 1;  // one rule more than a script can hold
        break;
      }
      ++count;
    } else if (line.empty()) {
      // Empty lines are skipped wherever they stand; they are an error only when the top is
      // reached without a single rule.
      if (i == 0 && count == 0) faulty = 1;
    } else {
      faulty = i + 1;
      break;
    }
  }
  if (count == 0 && faulty == 0) faulty = 1;  // a script without lines holds no rule either
  if (faulty != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "syntaxe error in line %i", faulty);
    return Unexpected(ScriptError{text, faulty});
  }
  return count;
}

void ParseReplaceScript(std::span<const std::string> lines, uint32_t mode, char separator,
                        ReplaceRule* rules, uint32_t ruleCount) {
  uint32_t filled = 0;
  // The bound on `filled` keeps the writes inside the caller's array.
  for (size_t i = 0; i < lines.size() && filled < ruleCount; ++i) {
    const std::string_view line = Cut(lines[i]);
    if (line.empty()) continue;
    const size_t at = line.find(separator);
    // Without a separator `at` is npos, and substr then gives the whole line.
    const std::string_view part1 = line.substr(0, at);
    const std::string_view part2 =
        at == std::string_view::npos ? std::string_view() : line.substr(at + 1);
    ReplaceRule& rule = rules[filled++];
    if (mode == AddAtOffset) {
      rule.offset = platform::ParseWrappingInt(part1, platform::LeadingBlanks::kCSpace);
      SetRuleParts(rule, {}, part2);
    } else {
      SetRuleParts(rule, part1, mode == RemoveLine ? std::string_view() : part2);
    }
  }
  if (mode != AddAtOffset) return;
  // Offsets 5, -1, 2 come out as 2, 5, -1, because -1 compares as 4294967295. Rules with equal
  // offsets keep their script order.
  std::stable_sort(rules, rules + filled, [](const ReplaceRule& a, const ReplaceRule& b) {
    return static_cast<uint32_t>(a.offset) < static_cast<uint32_t>(b.offset);
  });
}

Expected<std::vector<ReplaceRule>, ScriptError> ReadReplaceScript(
    std::span<const std::string> lines, uint32_t mode, char separator) {
  const Expected<uint32_t, ScriptError> count = CheckReplaceScript(lines, mode, separator);
  if (!count) return Unexpected(count.error());
  // Sized before the parse, which writes into existing elements and adds none.
  std::vector<ReplaceRule> rules(*count);
  ParseReplaceScript(lines, mode, separator, rules.data(), *count);
  return rules;
}

}  // namespace lyr::replace
