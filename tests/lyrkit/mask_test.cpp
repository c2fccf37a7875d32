// DoesStrMatchMask against a table of masks and names.
#include <gtest/gtest.h>

#include <string>

#include "lyrkit/lyrkit.h"

namespace {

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
      {"a*c", "abcbc", 1, 0},
      {"*a.txt", "banana.txt", 1, 0},
      {"file?.txt", "file1.txt", 1, 0},
      {"file?.txt", "file?.txt", 1, 1},
      {"*", "anything", 1, 1},
      {"a**b", "axb", 1, 0},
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
  std::string masks(300, ';');
  masks.replace(250, 3, "*.h");
  masks.replace(257, 5, "*.dat");  // straddles the 259th character: still the whole mask
  masks.replace(280, 3, "*.c");
  const std::string before = masks;
  EXPECT_EQ(DoesStrMatchMask("x.h", masks.c_str(), 1), 1);
  EXPECT_EQ(DoesStrMatchMask("x.c", masks.c_str(), 1), 1);
  EXPECT_EQ(DoesStrMatchMask("x.DAT", masks.c_str(), 1), 1);
  EXPECT_EQ(DoesStrMatchMask("x.d", masks.c_str(), 1), 0);
  EXPECT_EQ(masks, before);
}

}  // namespace
