// DoesStrMatchMask against a table of masks and names.
#include <gtest/gtest.h>

#include <string>

#include "lyrkit/lyrkit.h"

namespace {

// Runs DoesStrMatchMask, which takes the name first and the mask list second, over a table and
// then two larger cases. A row holds the list, the name, the options and the expected result, and
// a failing row is printed whole. With options 1 ASCII letters match in either case, with 0 they
// must match exactly. The result is 1 for a match, 0 for none and 2 when the name or the list is
// empty.
struct MaskCase {
  const char* masks;
  const char* name;
  int options;
  int expected;
};

TEST(DoesStrMatchMask, Table) {
  const MaskCase cases[] = {
      {"*.c", "main.c", 0, 1},
      {"*.c", "MAIN.C", 1, 1},
      {"*.c", "MAIN.C", 0, 0},
      {"*.c", "main.cpp", 1, 0},
      {"*C", "abc", 1, 1},
      // A star takes any run, trying longer ones until the rest matches (as a shell glob).
      {"a*c", "abcbc", 1, 1},
      {"*a.txt", "banana.txt", 1, 1},
      {"*.txt", "2.38.2.txt", 1, 1},
      {"*.h", "a.out.h", 1, 1},
      {"*.gz", "x.tar.gz", 1, 1},
      {"*.exe *.dll *.com *.tmp *.dat", "setup.v2.exe", 1, 1},
      {"*.exe *.dll *.com *.tmp *.dat", "v1.2.tmp", 1, 1},
      {"*.c", "a.c.h", 1, 0},
      {"*.*", ".profile", 1, 1},
      {"a*b*c", "aXbYbZc", 1, 1},
      {"a*b*c", "aXbYbZ", 1, 0},
      {"*ab", "aab", 1, 1},
      {"file?.txt", "file1.txt", 1, 0},
      {"file?.txt", "file?.txt", 1, 1},
      {"*", "anything", 1, 1},
      {"a**b", "axb", 1, 1},
      {"a**b", "ab", 1, 1},
      {"a**b", "a*b", 1, 1},
      {"*.c;*.h", "x.h", 1, 1},
      {"*.c *.h", "x.h", 1, 1},
      {"*.c,*.h", "x.h", 1, 1},
      {";;*.h", "x.h", 1, 1},
      {"*.c;;", "x.h", 1, 0},
      {"abc*", "abc", 1, 1},
      {"*.exe *.dll *.com *.tmp *.dat", "TOOL.EXE", 1, 1},
      {"*.exe *.dll *.com *.tmp *.dat", "tool.c", 1, 0},
      {"*.*", "Makefile", 1, 0},
      {"*.c", "", 1, 2},
      {"", "main.c", 1, 2},
      {"\xc9*", "\xc9t\xe9", 1, 1},
      {"\xe9", "\xc9", 1, 0},  // bytes above 127 never fold
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(DoesStrMatchMask(c.name, c.masks, c.options), c.expected)
        << "masks \"" << c.masks << "\" name \"" << c.name << "\" options " << c.options;
  }
}

TEST(DoesStrMatchMask, EveryMaskOfALongListCountsAndTheListIsNeverChanged) {
  // Semicolons fill the list except for *.h at index 250, *.dat at 257 and *.c at 280, so x.c
  // matches only if the scan gets past long runs of empty masks.
  std::string masks(300, ';');
  masks.replace(250, 3, "*.h");
  masks.replace(257, 5, "*.dat");  // straddles the 259th character: still the whole mask
  masks.replace(280, 3, "*.c");
  const std::string before = masks;
  EXPECT_EQ(DoesStrMatchMask("x.h", masks.c_str(), 1), 1);
  EXPECT_EQ(DoesStrMatchMask("x.c", masks.c_str(), 1), 1);
  EXPECT_EQ(DoesStrMatchMask("x.DAT", masks.c_str(), 1), 1);
  // A list cut after the d at index 259 would end in *.d and match this name; 0 shows that *.dat
  // was read whole.
  EXPECT_EQ(DoesStrMatchMask("x.d", masks.c_str(), 1), 0);
  EXPECT_EQ(masks, before);
}

TEST(DoesStrMatchMask, ManyStarsOnALongNameTakeNoLongerThanTheProductOfTheLengths) {
  // Exponential backtracking would never end on this; one retried star ends at once.
  std::string stars;
  for (int i = 0; i < 40; ++i) stars += "a*";
  const std::string name(5000, 'a');
  // The name has no b, so no split of the letters among the stars can succeed.
  EXPECT_EQ(DoesStrMatchMask(name.c_str(), (stars + "b").c_str(), 1), 0);
  EXPECT_EQ(DoesStrMatchMask((name + "b").c_str(), (stars + "b").c_str(), 1), 1);
  EXPECT_EQ(DoesStrMatchMask(name.c_str(), (std::string(60, '*') + "b").c_str(), 1), 0);
}

}  // namespace
