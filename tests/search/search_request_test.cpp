// SearchRequest: initial state, header text, destruction.
#include "search/search_request.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/temp_file.h"

namespace lyr::search {
namespace {

// These tests follow a search request from its initial state through its header text to its
// destruction, and check the bounded copy that fills its text fields. InitSearchRequest comes
// first in each request's life, before fields are set or the header is formatted. Requests that
// are destroyed are made with new, because DestroySearchRequest takes them over together with
// their list file.
TEST(FormatSearchHeader, ThreeFormats) {
  struct Case {
    uint32_t flags;
    uint8_t link;
    const char* word2;
    const char* expected;
  };
  // A first case with link 2 but no second word shows that the link alone does not select the
  // two-word format.
  const Case cases[] = {
      {kRecurse | kWholeWord, 2, "",
       "SEARCH \"w1\" FROM /b/ IN *.c NOT IN *.o WITH -r1 -i0 -w1 -j0"},
      {kIgnoreCase | kJoker, 0, "w2",
       "SEARCH \"w1\" and \"w2\" FROM /b/ IN (*.c) NOT IN (*.o) WITH -r0 -i1 -w0 -j1"},
      {0, kLinkOr, "w2",
       "SEARCH \"w1\" or \"w2\" FROM /b/ IN (*.c) NOT IN (*.o) WITH -r0 -i0 -w0 -j0"},
      {0, kLinkXor, "w2",
       "SEARCH \"w1\" xor \"w2\" FROM /b/ IN (*.c) NOT IN (*.o) WITH -r0 -i0 -w0 -j0"},
      {0, 7, "w2", "SEARCH \"w1\" and \"w2\" FROM /b/ IN (*.c) NOT IN (*.o) WITH -r0 -i0 -w0 -j0"},
      // The run clears the whole-word bits of a binary search before it formats the header.
      {kBinary | kRecurse, kLinkOr, "w2",
       "SEARCH (binary mode) \"w1\" FROM /b/ IN *.c NOT IN *.o with -r1 -i0 -w0 -j0"},
  };
  for (const Case& c : cases) {
    SearchRequest r;
    // Initialising comes before the copies, so that the header is formatted from the values set
    // here.
    InitSearchRequest(&r);
    CopyText(r.baseDir, sizeof r.baseDir, "/b/");
    CopyText(r.fileMask, sizeof r.fileMask, "*.c");
    CopyText(r.excludeMask, sizeof r.excludeMask, "*.o");
    CopyText(r.word1, sizeof r.word1, "w1");
    CopyText(r.word2, sizeof r.word2, c.word2);
    r.flags = c.flags;
    r.link = c.link;
    EXPECT_STREQ(FormatSearchHeader(&r), c.expected);
  }
}

TEST(FormatSearchHeader, LongMasksAreCutToTheBuffer) {
  SearchRequest r;
  InitSearchRequest(&r);
  const std::string masks(kPathSize - 1, 'm');
  CopyText(r.fileMask, sizeof r.fileMask, masks.c_str());
  CopyText(r.excludeMask, sizeof r.excludeMask, masks.c_str());
  // The text is copied into a string, whose size then shows that one byte of the buffer went to
  // the terminator.
  const std::string header = FormatSearchHeader(&r);
  EXPECT_EQ(header.size(), kTextBufferSize - 1);
  EXPECT_EQ(header.rfind("SEARCH \"\" FROM  IN mmm", 0), 0u);
}

TEST(SearchRequest, DestroyClosesTheListFileOrNothing) {
  auto* fresh = new SearchRequest;
  InitSearchRequest(fresh);
  EXPECT_EQ(fresh->listFile, nullptr);
  EXPECT_STREQ(fresh->alteredNote.load(), "");
  DestroySearchRequest(fresh);  // nothing to close (ASan would see a double close or leak)
  auto* withList = new SearchRequest;
  InitSearchRequest(withList);
  withList->listFile = platform::OpenTempFile();
  // Without an open file the next call would only repeat the case above.
  ASSERT_NE(withList->listFile, nullptr);
  // The test neither closes the file nor deletes the request: both pass to this call, and withList
  // must not be used after it.
  DestroySearchRequest(withList);
  // A null request is accepted and does nothing.
  DestroySearchRequest(nullptr);
}

TEST(CopyText, CutsToTheBuffer) {
  // Room for three characters and the terminator, so "abc" just fits.
  char small[4];
  EXPECT_TRUE(CopyText(small, sizeof small, "abc"));
  EXPECT_STREQ(small, "abc");
  // The result tells the caller that the text did not fit; the buffer still holds a terminated
  // string.
  EXPECT_FALSE(CopyText(small, sizeof small, "abcd"));
  EXPECT_STREQ(small, "abc");
}

}  // namespace
}  // namespace lyr::search
