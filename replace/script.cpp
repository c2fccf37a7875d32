// The replace script: the kinds of its lines, the syntax check and the parse into rules.
#include "replace/script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/ui/script_box.h"
#include "replace/replace_sink.h"

namespace lyr::replace {

namespace {

// Turns the lines of a script box into rules in two passes. CheckReplaceScript classifies the
// lines, reports an error through the sink and returns the rule count; ParseReplaceScript then
// fills that many rules and reports nothing, so it relies on the check having passed. Both passes
// cut a line to the same length through Cut and so judge the same text. Filled rules hold pointers
// into their own array.
constexpr const char* kErrorCaption = "Replace ERROR";

std::string_view Cut(std::string_view line) { return line.substr(0, kMaxScriptLine); }

// `to` must have room for kMaxPartLength + 1 bytes: after a part of 128 bytes the terminator lands
// at index 128. An empty part skips memcpy because its data pointer may be null.
void CopyPart(char* to, std::string_view part) {
  part = part.substr(0, kMaxPartLength);
  if (!part.empty()) std::memcpy(to, part.data(), part.size());
  to[part.size()] = '\0';
}

}  // namespace

void SetRuleParts(ReplaceRule& rule, std::string_view part1, std::string_view part2) {
  part1 = part1.substr(0, kMaxPartLength);
  part2 = part2.substr(0, kMaxPartLength);
  CopyPart(rule.word1, part1);
  rule.length1 = static_cast<uint32_t>(part1.size());
  // The extra byte takes the terminator along, so folded1 ends where word1 does.
  platform::AsciiLowerCopy(std::string_view(rule.word1, part1.size() + 1), rule.folded1);
  CopyPart(rule.word2, part2);
  rule.length2 = static_cast<uint32_t>(part2.size());
  rule.insertText = rule.word2;
}

int ClassifyScriptLine(std::string_view line, char separator) {
  line = Cut(line);
  if (line.empty() || line.front() == separator) return kFaultyOrEmptyLine;
  const size_t at = line.find(separator);
  if (at == std::string_view::npos)
    return line.size() > kMaxPartLength ? kFaultyOrEmptyLine : kOnePartLine;
  // With a line of 200 bytes and the separator at index 100, part 2 has 200 - 100 - 1 = 99 bytes.
  // Later separators are ordinary bytes of part 2.
  if (at > kMaxPartLength || line.size() - at - 1 > kMaxPartLength) return kFaultyOrEmptyLine;
  return kTwoPartLine;
}

uint32_t CheckReplaceScript(const ui::ScriptBox& box, uint32_t mode, char separator,
                            ReplaceSink& owner) {
  if (separator == '\0') {
    owner.messageBox("the word separator is empty: choose one in the replace options",
                     kErrorCaption, kMbOk | kMbIconError);
    return 0;
  }
  if (mode != ReplaceWords && mode != RemoveLine && mode != AddLineAfter && mode != AddAtOffset) {
    owner.messageBox("You must select a MODE !!!", kErrorCaption, kMbOk | kMbIconError);
    return 0;
  }
  const int expected = mode == RemoveLine ? kOnePartLine : kTwoPartLine;
  uint32_t count = 0;
  int faulty = 0;  // 1-based line number of the error; 0: none
  // Runs from the last line up and stops at the first error it meets, so of several faulty lines
  // the message names the one nearest the end.
  for (int i = box.lineCount() - 1; i >= 0; --i) {
    const std::string line = box.line(i);
    if (ClassifyScriptLine(line, separator) == expected) {
      if (count == kMaxRuleCount) {
        faulty = i + 1;  // one rule more than a script can hold
        break;
      }
      ++count;
    } else if (line.empty()) {
      // Empty lines between rules are skipped; only a box whose lines are all empty is an error.
      if (i == 0 && count == 0) faulty = 1;
    } else {
      faulty = i + 1;
      break;
    }
  }
  if (count == 0 && faulty == 0) faulty = 1;  // a box without lines holds no rule either
  if (faulty != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "syntaxe error in line %i", faulty);
    owner.messageBox(text, kErrorCaption, kMbOk | kMbIconError);
    return 0;
  }
  return count;
}

void ParseReplaceScript(const ui::ScriptBox& box, uint32_t mode, char separator, ReplaceRule* rules,
                        uint32_t ruleCount) {
  uint32_t filled = 0;
  const int lines = box.lineCount();
  for (int i = 0; i < lines && filled < ruleCount; ++i) {
    const std::string text = box.line(i);
    const std::string_view line = Cut(text);
    if (line.empty()) continue;
    const size_t at = line.find(separator);
    // Without a separator `at` is npos, and part 1 becomes the whole line.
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
  // Only offset and insertText are sorted. The pointers keep referring to the word2 they were set
  // to, so afterwards a rule's length2 need not be the length of its insertText.
  std::vector<std::pair<int32_t, const char*>> order;
  order.reserve(filled);
  for (uint32_t i = 0; i < filled; ++i) order.emplace_back(rules[i].offset, rules[i].insertText);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    // Offsets 5, -1, 2 come out as 2, 5, -1, because -1 compares as 4294967295.
    return static_cast<uint32_t>(a.first) < static_cast<uint32_t>(b.first);
  });
  for (uint32_t i = 0; i < filled; ++i) {
    rules[i].offset = order[i].first;
    rules[i].insertText = order[i].second;
  }
}

}  // namespace lyr::replace
