// The in-memory dialog: controls by number, unknown numbers inert, messages to the procedure.
#include "platform/headless/headless_dialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace lyr::headless {
namespace {

// Sets state on a HeadlessDialog and reads it back, then sends messages to a procedure that
// records them. The procedure appends two numbers a message to this shared list, so a test must
// clear it first. Control numbers not given to the constructor keep nothing and read as empty,
// unchecked and disabled.
std::vector<std::uintptr_t> received;

intptr_t Recorder(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  received.push_back(message);
  // The init value comes in lParam and a command in wParam, so sendInit(42) records WM_INITDIALOG
  // and 42.
  received.push_back(message == ui::WM_INITDIALOG ? static_cast<uintptr_t>(lParam) : wParam);
  // CommandId takes the control number out of wParam, so command 2 ends the dialog even when sent
  // with LBN_DBLCLK.
  if (message == ui::WM_COMMAND && ui::CommandId(wParam) == 2) dialog->end(7);
  return 1;
}

TEST(HeadlessDialog, KnownControlsHoldStateUnknownOnesReadEmpty) {
  HeadlessDialog d({10, 20});
  d.setChecked(10, true);
  d.setText(10, "abc");
  d.enable(10, false);
  d.show(10, false);
  d.setChecked(99, true);
  d.setText(99, "lost");
  d.addItem(99, "lost");
  EXPECT_TRUE(d.isChecked(10));
  EXPECT_EQ(d.text(10), "abc");
  EXPECT_FALSE(d.isEnabled(10));
  EXPECT_FALSE(d.isVisible(10));
  EXPECT_FALSE(d.isChecked(20));
  EXPECT_TRUE(d.isEnabled(20));
  EXPECT_FALSE(d.isChecked(99));
  EXPECT_EQ(d.text(99), "");
  EXPECT_EQ(d.itemCount(99), 0);
  EXPECT_FALSE(d.isEnabled(99));
  EXPECT_FALSE(d.hasControl(99));
}

TEST(HeadlessDialog, ItemsAndSelection) {
  HeadlessDialog d({5});
  d.addItem(5, "one");
  d.addItem(5, "two");
  EXPECT_EQ(d.itemCount(5), 2);
  EXPECT_EQ(d.itemText(5, 1), "two");
  EXPECT_EQ(d.itemText(5, 2), "");
  EXPECT_EQ(d.selection(5), -1);
  d.setSelection(5, 1);
  EXPECT_EQ(d.selection(5), 1);
  // Index 2 is one past the last item and drops the selection instead of leaving it at 1.
  d.setSelection(5, 2);
  EXPECT_EQ(d.selection(5), -1);
  d.setSelection(5, 0);
  d.clearItems(5);
  EXPECT_EQ(d.itemCount(5), 0);
  EXPECT_EQ(d.selection(5), -1);
}

TEST(HeadlessDialog, SendsInitAndCommandsToItsProcedure) {
  received.clear();
  HeadlessDialog d({1, 2}, Recorder);
  EXPECT_EQ(d.sendInit(42), 1);
  EXPECT_EQ(d.sendCommand(1), 1);
  EXPECT_FALSE(d.ended());
  d.sendCommand(2, ui::LBN_DBLCLK);
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(d.result(), 7);
  const std::vector<uintptr_t> expected = {
      ui::WM_INITDIALOG, 42, ui::WM_COMMAND, 1, ui::WM_COMMAND, ui::MakeCommand(2, ui::LBN_DBLCLK)};
  EXPECT_EQ(received, expected);
}

}  // namespace
}  // namespace lyr::headless
