// The directory browser: listing, walking down and up, the roots, OK and cancel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lyrkit/lyrkit.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_dialog.h"
#include "platform/headless/headless_windows.h"
#include "platform/paths.h"
#include "platform/ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using lyr::headless::HeadlessDialog;
using enum lyr::kit::GetDirNameControl;

// Each test gets its own small tree on disk and a headless dialog driven by DlgGDNProc. Open sends
// the init message, Select and sendCommand play the user, and the results are read back from the
// controls, from request_ and from the process's current directory.
class DirDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialog changes the current directory of the whole process, so the old one is kept for
    // TearDown to restore.
    saved_ = fs::current_path();
    // Only the temporary directory is made canonical, as the tree below it does not exist yet.
    // Without this, a symbolic link in that path would make the comparisons with the current
    // directory fail. The process id keeps parallel runs apart.
    root_ =
        fs::canonical(fs::temp_directory_path()) / ("lyr_dir_dialog_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "work" / "src");
    fs::create_directories(root_ / "work" / "docs");
    fs::create_directories(root_ / "work" / ".cache");
    std::ofstream((root_ / "work" / "file.txt").string()) << "x";
  }
  void TearDown() override {
    // Go back first, so that the process is not left standing in a directory that is being
    // removed.
    fs::current_path(saved_);
    fs::remove_all(root_);
  }
  std::vector<std::string> Items(int control) const {
    std::vector<std::string> items;
    for (int i = 0; i < dialog_.itemCount(control); ++i)
      items.push_back(dialog_.itemText(control, i));
    return items;
  }
  // Opens the dialog on `start` (null: the current directory) with a buffer of `size` bytes.
  void Open(const char* start, int size = 257) {
    // Size must be at least 1. The buffer is zeroed and strncpy fills at most size - 1 bytes, so
    // the last byte stays NUL even when start is cut.
    buffer_.assign(static_cast<std::size_t>(size), '\0');
    if (start) std::strncpy(buffer_.data(), start, buffer_.size() - 1);
    // The request points into buffer_ and the dialog receives the address of request_, so both are
    // members that outlive this call. The request is rebuilt after each assign, which may move the
    // storage.
    request_ = {nullptr, start ? buffer_.data() : nullptr, size};
    if (!start) request_.path = nullptr;
    ASSERT_NE(dialog_.sendInit(reinterpret_cast<intptr_t>(&request_)), 0);
  }
  // Selects the first item whose text matches exactly; the brackets belong to the text of a
  // directory. FAIL needs a function returning void.
  void Select(int control, const std::string& text) {
    for (int i = 0; i < dialog_.itemCount(control); ++i)
      if (dialog_.itemText(control, i) == text) return dialog_.setSelection(control, i);
    FAIL() << "no item " << text;
  }

  fs::path saved_, root_;
  std::vector<char> buffer_;
  DirNameRequest request_{};
  HeadlessDialog dialog_{{kDirList, kPathText, kRootList, lyr::ui::IDOK}, DlgGDNProc};
};

TEST_F(DirDialog, ListsSubdirectoriesInBracketsAndMakesThemCurrent) {
  const std::string work = (root_ / "work").string();
  Open(work.c_str());
  EXPECT_EQ(dialog_.text(kPathText), work);
  // Sorted, the parent first, files and hidden directories left out.
  EXPECT_EQ(Items(kDirList), (std::vector<std::string>{"[..]", "[docs]", "[src]"}));
  EXPECT_EQ(lyr::platform::CurrentDirectory(), work);
  // The roots: the file-system root and the user's home.
  const std::vector<std::string> roots = Items(kRootList);
  EXPECT_NE(std::find(roots.begin(), roots.end(), "/"), roots.end());
  const std::string home = lyr::platform::HomeDirectory();
  // An empty home directory means there is no such entry to expect.
  if (!home.empty()) {
    EXPECT_NE(std::find(roots.begin(), roots.end(), home), roots.end());
  }
}

TEST_F(DirDialog, NullOrUnlistablePathShowsTheCurrentDirectory) {
  fs::current_path(root_);
  Open(nullptr);
  EXPECT_EQ(dialog_.text(kPathText), root_.string());
  EXPECT_EQ(Items(kDirList), (std::vector<std::string>{"[..]", "[work]"}));
  // This second Open starts with root_ still current from the first one, so a missing directory
  // must fall back to it.
  Open((root_ / "missing").string().c_str());
  EXPECT_EQ(dialog_.text(kPathText), root_.string());
}

TEST_F(DirDialog, DoubleClicksWalkDownUpAndToARoot) {
  Open((root_ / "work").string().c_str());
  // The double-click message carries no item, so the selection has to be made first. Each step
  // starts in the directory the previous one reached.
  Select(kDirList, "[src]");
  dialog_.sendCommand(kDirList, lyr::ui::LBN_DBLCLK);
  EXPECT_EQ(dialog_.text(kPathText), (root_ / "work" / "src").string());
  // src is empty, which leaves the parent entry alone.
  EXPECT_EQ(Items(kDirList), std::vector<std::string>{"[..]"});
  Select(kDirList, "[..]");
  dialog_.sendCommand(kDirList, lyr::ui::LBN_DBLCLK);
  EXPECT_EQ(dialog_.text(kPathText), (root_ / "work").string());
  Select(kRootList, "/");
  dialog_.sendCommand(kRootList, lyr::ui::LBN_DBLCLK);
  EXPECT_EQ(dialog_.text(kPathText), "/");
  // The root has no parent entry.
  const std::vector<std::string> top = Items(kDirList);
  EXPECT_EQ(std::find(top.begin(), top.end(), "[..]"), top.end());
}

TEST_F(DirDialog, OkReturnsTheSelectedDirectoryOrTheShownOne) {
  const std::string work = (root_ / "work").string();
  Open(work.c_str());
  Select(kDirList, "[src]");
  dialog_.sendCommand(lyr::ui::IDOK);
  ASSERT_TRUE(dialog_.ended());
  EXPECT_EQ(dialog_.result(), 0);
  EXPECT_STREQ(request_.path, (work + "/src/").c_str());
  // The size becomes the length of the returned text without its NUL: "/src/" adds 5, so a work
  // path of 30 characters gives 35.
  EXPECT_EQ(request_.size, static_cast<int32_t>(work.size() + 5));

  // The first dialog has ended, so a new one shows the other case: with nothing selected, OK
  // returns the listed directory itself, with a separator added.
  HeadlessDialog second({kDirList, kPathText, kRootList, lyr::ui::IDOK}, DlgGDNProc);
  std::vector<char> buffer(257, '\0');
  std::strcpy(buffer.data(), work.c_str());
  DirNameRequest request{nullptr, buffer.data(), 257};
  second.sendInit(reinterpret_cast<intptr_t>(&request));
  second.sendCommand(lyr::ui::IDOK);
  EXPECT_EQ(second.result(), 0);
  EXPECT_STREQ(buffer.data(), (work + "/").c_str());
}

TEST_F(DirDialog, CancelAndTooSmallBufferLeaveTheBufferAlone) {
  const std::string work = (root_ / "work").string();
  Open(work.c_str());
  dialog_.sendCommand(lyr::ui::IDCANCEL);
  // 1 stands for no choice made, against 0 for OK.
  EXPECT_EQ(dialog_.result(), 1);
  EXPECT_STREQ(buffer_.data(), work.c_str());
  EXPECT_EQ(request_.size, 257);
  // Cancelled or not, the listed directory stays the current one.
  EXPECT_EQ(lyr::platform::CurrentDirectory(), work);

  // The choice does not fit: it is not returned cut.
  HeadlessDialog small({kDirList, kPathText, kRootList, lyr::ui::IDOK}, DlgGDNProc);
  // Room for work, its NUL and two more bytes. The choice needs work.size() + 6 with its NUL: for
  // 30 characters that is 36 bytes against 33.
  std::vector<char> buffer(work.size() + 3, '\0');
  std::strcpy(buffer.data(), work.c_str());
  DirNameRequest request{nullptr, buffer.data(), static_cast<int32_t>(buffer.size())};
  small.sendInit(reinterpret_cast<intptr_t>(&request));
  // Index 2 relies on the sorted list "[..]", "[docs]", "[src]"; the next line checks it.
  small.setSelection(kDirList, 2);
  ASSERT_EQ(small.itemText(kDirList, 2), "[src]");
  small.sendCommand(lyr::ui::IDOK);
  EXPECT_EQ(small.result(), 1);
  EXPECT_STREQ(buffer.data(), work.c_str());
}

// The browser runs the library's own template, which keeps its control numbers (written here as
// numbers, since the template and the procedure share named constants).
TEST_F(DirDialog, GetDirNameRunsItsOwnTemplateWithItsNumbers) {
  lyr::headless::HeadlessAdapter adapter;
  constexpr lyr::ui::DialogTemplate kOwner{"owner", "", "Helv", 8, 0, 0, 10, 10, 0, {}};
  lyr::ui::Dialog* owner = adapter.createDialog(
      kOwner, [](lyr::ui::Dialog*, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 1; }, 0,
      nullptr);
  ASSERT_NE(owner, nullptr);
  std::vector<int> ids;
  // The handler is registered before GetDirName is called, since it has to act while the dialog is
  // up. It notes the control numbers in template order, then presses Escape, which gives the
  // result 1 below.
  adapter.onModal("GETDIRNAME", [&](lyr::headless::TemplateDialog& d) {
    for (const lyr::ui::ControlTemplate& c : d.dialogTemplate().controls) ids.push_back(c.id);
    d.pressEscape();
  });
  char path[257] = "";
  DirNameRequest request{owner, path, sizeof path};
  EXPECT_EQ(GetDirName(&request), 1);
  // Order and repeats count in this comparison: two controls carry the number 105.
  EXPECT_EQ(ids, (std::vector<int>{100, 101, 1, 102, 105, 105}));
}

TEST_F(DirDialog, GetDirNameWithoutOwnerCannotShowTheDialog) {
  char path[16] = "x";
  DirNameRequest request{nullptr, path, sizeof path};
  // -1 tells a dialog that could not be shown from a cancelled one, which gives 1.
  EXPECT_EQ(GetDirName(&request), -1);
  EXPECT_STREQ(path, "x");
}

}  // namespace
