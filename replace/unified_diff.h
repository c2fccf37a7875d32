// The unified diff of two texts: the hunks and bytes `diff -u` shows for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lyr::replace {

// One line of a unified diff, without the line end that follows it in the diff's text.
struct DiffLine {
  enum Kind {
    OldHeader,  // "--- LABEL"
    NewHeader,  // "+++ LABEL"
    Hunk,       // "@@ -A,B +C,D @@"
    Context,    // " " and a line both texts hold
    Removed,    // "-" and a line of the old text
    Added,      // "+" and a line of the new text
    NoNewline,  // "\ No newline at end of file", after the line that lacks it
  };
  Kind kind;
  // The whole line as the diff shows it, its mark included; a text line keeps its bytes (a CR
  // before its line feed, zero bytes) but not its line feed.
  std::string text;
};

// The lines of the unified diff of `oldText` and `newText` with `context` lines of context and
// the headers "--- OLDLABEL" and "+++ NEWLABEL"; none when the texts are equal. A line of a text
// is every byte through its line feed; a last line without one differs from the same bytes with
// one. The hunks are those GNU `diff -a -u --label OLDLABEL --label NEWLABEL` gives: the same
// lines found common (its discarding of lines the other text lacks, its linear-space middle-snake
// search and its sliding of changed runs to their last place), joined into one hunk when fewer
// than 2 × context + 1 common lines stand between two changes. Time O((N + M) · D) for D changed
// lines, bounded like diff's own search on very different texts; memory linear in the texts.
std::vector<DiffLine> DiffLines(std::string_view oldText, std::string_view newText,
                                std::string_view oldLabel, std::string_view newLabel,
                                int context = 3);

// The bytes of the diff: each of DiffLines' lines followed by a line feed; empty when the texts
// are equal. The same bytes `diff -a -u --label OLDLABEL --label NEWLABEL` prints.
std::string UnifiedDiff(std::string_view oldText, std::string_view newText,
                        std::string_view oldLabel, std::string_view newLabel, int context = 3);

}  // namespace lyr::replace
