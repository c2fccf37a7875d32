// Tests of the highlighting and plain readers: the stream they hand over at every portion size,
// and the text that the view reads back from it.
#include "editor/editor_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "editor/c_highlight.h"
#include "editor/editor_window.h"
#include "platform/ui/rtf_reader.h"
#include "support/temp_dir.h"

namespace lyr::editor {
namespace {

using lyr::testing::TempDir;

// Key gives the expected RTF of a highlighted word: 21 bytes of formatting before it and 15 after
// it that return to plain text.
const std::string kKey = "\\plain\\f0\\fs20\\cf3\\b ";
const std::string kPlain = "\\plain\\f0\\fs20 ";
std::string Key(const std::string& word) { return kKey + word + kPlain; }
const std::string kStart(RtfPrologue);

// Everything `reader` hands over for a file of `bytes`, asking `size` bytes at a time; checks
// that no portion is larger than asked and that the stream is closed at the end.
std::string Drain(StreamCallback reader, const std::string& bytes, long size) {
  // The file is opened in binary mode so that CR, LF and NUL reach the reader as written. The
  // EditorWindow has no view, because the readers are tested here on its stream alone.
  TempDir dir;
  EditorWindow e;
  e.stream = std::fopen(dir.write("f.c", bytes).c_str(), "rb");
  EXPECT_NE(e.stream, nullptr);
  std::string out;
  std::string portion(static_cast<size_t>(size), '\0');
  // The limit stops a reader that never reports its end; even one byte at a time, the longest file
  // here needs only some thousands of calls.
  for (int calls = 0; calls < 1000000; ++calls) {
    // Starting at -1 exposes a reader that leaves the count unset: the check for at least 0 fails
    // and the loop ends.
    long done = -1;
    EXPECT_EQ(reader(&e, portion.data(), size, &done), 0);
    EXPECT_GE(done, 0);
    EXPECT_LE(done, size);
    if (done <= 0) break;
    out.append(portion.data(), static_cast<size_t>(done));
  }
  EXPECT_EQ(e.stream, nullptr) << "the stream stays open";
  EXPECT_FALSE(e.loadFailed);
  return out;
}

std::string TextOf(const std::vector<ui::TextRun>& runs) {
  std::string text;
  for (const auto& r : runs) text += r.text;
  return text;
}

// Size 1 splits every control word. The prologue is 274 bytes long, so 274 takes it in exactly one
// portion and 273 leaves its last byte for the next. 36 is the length of the formatting that Key
// adds.
const long kSizes[] = {1, 2, 7, 36, 273, 274, 1024, 4096};

TEST(HighlightReader, HandsOverPrologueLinesAndEndAtEverySize) {
  const std::string longLine(1500, 'x');
  struct Case {
    const char* name;
    std::string file;
    std::string stream;
  };
  // A \par stands before each line after the first, not after each line end, so "a\nb\n" has one.
  // With 1021 bytes in front, "int" takes offsets 1021 to 1023: a reader working in pieces of 1023
  // bytes would see "in" and "t" and miss the keyword. After 1021 letters the same "int" is the
  // tail of a longer word and must stay plain.
  const Case cases[] = {
      {"empty file", "", kStart + " }"},
      {"one line with its line end", "int x;\n", kStart + Key("int") + " x;\n }"},
      {"last line without line end", "a\nb", kStart + "a\n\\par b }"},
      {"last line with line end", "a\nb\n", kStart + "a\n\\par b\n }"},
      {"empty lines", "\n\n", kStart + "\n\\par \n }"},
      {"escapes", "{\\}\r\n", kStart + "\\{\\\\\\}\r\n }"},
      // A long line is one line, its keywords found anywhere in it.
      {"a long line", longLine + "\n", kStart + longLine + "\n }"},
      {"a keyword across 1023 bytes", std::string(1021, ' ') + "int x\nb",
       kStart + std::string(1021, ' ') + Key("int") + " x\n\\par b }"},
      {"a long word that ends like a keyword", std::string(1021, 'a') + "int\n",
       kStart + std::string(1021, 'a') + "int\n }"},
  };
  for (const Case& c : cases)
    for (long size : kSizes)
      EXPECT_EQ(Drain(HighlightReader, c.file, size), c.stream)
          << c.name << ", portions of " << size;
}

TEST(HighlightReader, ViewReadsBackEveryByteOfTheFile) {
  std::string binary;
  // Each byte value occurs once, so NUL, CR, LF, braces and the backslash are all covered along
  // with bytes that are not valid UTF-8.
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
  const std::string cases[] = {
      "",
      "int main(void) {\n  return 0;\n}\n",
      "no line end at the end",
      "trailing blank ",
      "ends with a keyword: int",
      "ends with a keyword and a blank: int ",
      "\\par {\\b not rtf} \\'41 \\\\\n",
      "crlf\r\nlines\r\n\r\n",
      std::string("nul\0bytes\0", 10),
      "invalid utf-8 \xff\xfe \xc3\x28 latin \xe9t\xe9\n",
      binary,
      std::string(1022, 'a') + "int" + std::string(2000, ' ') + "\n",
      "  leading blanks\n \n",
  };
  // The stream ends with a blank and a brace that are not in the file. The cases with and without
  // a trailing blank together check that reading back drops exactly that one blank.
  for (const std::string& file : cases) {
    const std::string rtf = Drain(HighlightReader, file, 4096);
    EXPECT_EQ(TextOf(ui::ReadRtf(rtf)), file) << rtf;
  }
}

TEST(HighlightReader, KeywordsAreShownBlueAndBoldInCourierNew) {
  const auto runs = ui::ReadRtf(Drain(HighlightReader, "if (x) return;\n", 4096));
  ASSERT_EQ(runs.size(), 4u);
  // RTF gives font sizes in half points, so \fs20 is 10 points. \cf3 picks the colour table entry
  // with blue 200, which is 0xC8; entries count from 0.
  const ui::TextRun keyword{"if", "Courier New", 10, 0x0000C8, true};
  const ui::TextRun plain{" (x) ", "Courier New", 10, 0x000000, false};
  EXPECT_EQ(runs[0], keyword);
  EXPECT_EQ(runs[1], plain);
  EXPECT_EQ(runs[2].text, "return");
  EXPECT_TRUE(runs[2].bold);
  EXPECT_EQ(runs[3].text, ";\n");
  EXPECT_FALSE(runs[3].bold);
}

TEST(PlainReader, HandsOverTheFileUnchangedAtEverySize) {
  // The explicit length 17 keeps the NUL and what follows it in the string. With 5000 more bytes
  // the file exceeds the largest portion, so every size needs several calls.
  const std::string file = std::string("plain {int}\\ \0\xff\r\n", 17) + std::string(5000, 'z');
  for (long size : kSizes) EXPECT_EQ(Drain(PlainReader, file, size), file) << size;
  // An empty file gives no bytes at all here, whereas HighlightReader still hands over the
  // prologue and the closing brace.
  EXPECT_EQ(Drain(PlainReader, "", 16), "");
}

// A view that, like some text widgets, turns CR LF into LF.
class CrDroppingView : public ui::RichText {
 public:
  // "int a;\r\nb\r\n" has 11 bytes and is kept as 9, so the text read back cannot equal the file.
  // A file with bare LF comes through unchanged.
  void setContent(const std::vector<ui::TextRun>& runs) override {
    text_.clear();
    for (const auto& r : runs)
      for (char c : r.text)
        if (c != '\r') text_ += c;
  }
  std::string plainText() const override { return text_; }
  int firstVisibleLine() const override { return 0; }
  void scrollLines(int) override {}
  int caretPosition() const override { return 0; }
  void setCaretPosition(int) override {}
  int charFromPoint(int, int) const override { return 0; }
  bool isModified() const override { return false; }
  void setModified(bool) override {}
  void typeText(std::string_view) override {}
  void move(const ui::Rect&) override {}
  ui::Rect place() const override { return {}; }
  void setFont(const ui::FontDescription*) override {}
  void setFocus() override {}
  bool hasFocus() const override { return false; }

 private:
  std::string text_;
};

TEST(LoadFile, TellsWhetherTheViewGivesTheFileBackAsItIs) {
  TempDir dir;
  std::filesystem::create_directory(dir.path("sub"));
  struct Case {
    std::string path;
    LoadResult result;
  };
  // The directory stands for a path that exists but cannot be read as a file, which must be told
  // apart from one that is missing.
  const Case cases[] = {
      {dir.write("lf.c", "int a;\nb\n"), kLoaded},
      {dir.write("crlf.c", "int a;\r\nb\r\n"), kBytesChanged},
      {dir.path("missing.c"), kNotOpened},
      {dir.path("sub"), kReadFailed},
  };
  // The outcome depends on the file and the view, not on the reader, so both modes expect the same
  // results.
  for (bool highlight : {true, false})
    for (const Case& c : cases) {
      // View and window are new for each case, so a failure flag or text from the case before
      // cannot hide a wrong result.
      CrDroppingView view;
      EditorWindow e;
      e.fileName = c.path;
      e.richEdit = &view;
      EXPECT_EQ(LoadFile(e, highlight), c.result) << c.path << " highlight " << highlight;
      EXPECT_EQ(e.stream, nullptr);
      // The flag marks a failed read only; a file that could not be opened leaves it false.
      EXPECT_EQ(e.loadFailed, c.result == kReadFailed);
      // The bytes kept for the comparison must be released on every outcome, failures included.
      EXPECT_TRUE(e.loadedBytes.empty());
    }
}

}  // namespace
}  // namespace lyr::editor
