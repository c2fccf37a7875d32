// The editor's view on the Qt adapter: a file loaded highlighted or plain comes back byte for
// byte (line ends of every kind, NULs, non-breaking spaces, text that is no UTF-8), an edit
// changes only what was typed, and the position display counts characters, not bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/editor_stream.h"
#include "editor/editor_window.h"
#include "platform/qt/qt_adapter.h"
#include "qt/support/child_fixture.h"

namespace lyr::qt {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class EditorViewTest : public testing::ChildFixture {
 protected:
  void SetUp() override {
    ChildFixture::SetUp();
    if (HasFatalFailure()) return;
    editor_.window = child_;
    editor_.richEdit = child_->createRichText({10, 10, 400, 300});
    ASSERT_NE(editor_.richEdit, nullptr);
    dir_ = std::filesystem::temp_directory_path() / ("lyr_editor_view_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    editor_.fileName = (dir_ / "f.c").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ChildFixture::TearDown();
  }
  void write(const std::string& bytes) {
    std::ofstream(editor_.fileName, std::ios::binary) << bytes;
  }

  editor::EditorWindow editor_;
  std::filesystem::path dir_;
};

TEST_F(EditorViewTest, TheViewGivesEveryByteBackAndKeepsItThroughAnEdit) {
  const std::string contents[] = {
      "int main(void) {\n  return 0;\n}\n",
      "crlf\r\nlines\r\n\r\nint x;\r\n",
      "mixed\r\nends\nlone\rcr\r\r\n",
      std::string("nul\0bytes\0 int\0", 15),
      "utf-8 \xc3\xa9t\xc3\xa9 nbsp\xc2\xa0 line sep \xe2\x80\xa8 end",
      "windows-1252 \xe9t\xe9 nbsp\xa0 \x81\x8d\x8f\x90\x9d {\\b x}\n",
      "\xff\xfe invalid \xc3\x28\r\n",
      "",
  };
  for (bool highlight : {true, false})
    for (const std::string& content : contents) {
      write(content);
      ASSERT_EQ(editor::LoadFile(editor_, highlight), editor::kLoaded)
          << "highlight " << highlight << ": " << content;
      EXPECT_EQ(editor_.richEdit->plainText(), content);
      editor_.richEdit->setCaretPosition(0);
      editor_.richEdit->typeText("/**/");
      ASSERT_TRUE(editor::SaveEditorWindow(&editor_));
      EXPECT_EQ(Read(editor_.fileName), "/**/" + content) << "highlight " << highlight;
    }
}

TEST_F(EditorViewTest, AFileTheViewWouldChangeIsToldApart) {
  write("a paragraph separator \xe2\x80\xa9 breaks the line\n");  // it comes back as LF
  EXPECT_EQ(editor::LoadFile(editor_, true), editor::kBytesChanged);
  EXPECT_EQ(editor::LoadFile(editor_, false), editor::kBytesChanged);
}

TEST_F(EditorViewTest, ALineBreakTypedIntoACrLfFileIsCrLfToo) {
  write("ab\r\ncd\r\n");
  ASSERT_EQ(editor::LoadFile(editor_, true), editor::kLoaded);
  editor_.richEdit->setCaretPosition(1);
  editor_.richEdit->typeText("\n");
  EXPECT_EQ(editor_.richEdit->plainText(), "a\r\nb\r\ncd\r\n");
}

TEST_F(EditorViewTest, ThePositionCountsCharactersOfTheCaretsLine) {
  write("\xc3\xa9t\xc3\xa9\r\nab\xc3\xa9z\n");
  ASSERT_EQ(editor::LoadFile(editor_, true), editor::kLoaded);
  editor_.richEdit->setCaretPosition(7);  // "été" and its line end, then "ab\xc3\xa9"
  EXPECT_EQ(editor::PositionText(*editor_.richEdit), "(l:c) =2:4");
}

}  // namespace
}  // namespace lyr::qt
