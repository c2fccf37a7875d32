// The external editor's argument vector from the "editor arguments" setting.
#include "frame/editor_arguments.h"

#include <gtest/gtest.h>

namespace lyr::frame {
namespace {

using Vector = std::vector<std::string>;

TEST(EditorArguments, PlaceholdersStayInsideTheirArguments) {
  const struct {
    const char* setting;
    const char* file;
    int64_t line;
    Vector expected;
  } cases[] = {
      {"", "/t/a.c", 7, {"vi", "/t/a.c"}},  // no setting: the file alone
      {"  \t ", "/t/a.c", 7, {"vi", "/t/a.c"}},
      {"+%l %f", "/t/a.c", 7, {"vi", "+7", "/t/a.c"}},
      {"+%l %f", "/t/a.c", 0, {"vi", "+1", "/t/a.c"}},  // a file item: its first line
      {"--goto %f:%l", "/t/a b.c", 12, {"vi", "--goto", "/t/a b.c:12"}},
      {"--line %l %f", "/t/a.c", 3, {"vi", "--line", "3", "/t/a.c"}},
      {"  -n   %f  ", "/t/a.c", 3, {"vi", "-n", "/t/a.c"}},
      {"\"-c set ft=c\" %f", "/t/a.c", 3, {"vi", "-c set ft=c", "/t/a.c"}},
      {"-x\"a b\"c %f", "/t/a.c", 3, {"vi", "-xa bc", "/t/a.c"}},
      {"100%% %x %", "/t/a.c", 3, {"vi", "100%", "%x", "%"}},  // no %f: the file is not added
      {"%f%f", "/t/a", 3, {"vi", "/t/a/t/a"}},
      // Whatever the file name holds, it is one argument and no placeholder.
      {"%f", "/t/$(rm -rf ~) \"x\" %l;|.c", 9, {"vi", "/t/$(rm -rf ~) \"x\" %l;|.c"}},
      {"--goto %f:%l", "/t/%f.c", 9, {"vi", "--goto", "/t/%f.c:9"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EditorArguments("vi", c.setting, c.file, c.line), c.expected) << c.setting;
}

TEST(EditorArguments, WithoutAFileTheEditorStartsAlone) {
  for (const char* setting : {"", "+%l %f", "--goto %f:%l"})
    EXPECT_EQ(EditorArguments("/usr/bin/vi", setting, "", 5), Vector{"/usr/bin/vi"}) << setting;
}

}  // namespace
}  // namespace lyr::frame
