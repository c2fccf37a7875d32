// The program object: a window reaches the program its adapter serves, two programs in one
// process stay apart, and each higher layer's part is made once per program.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"

namespace lyr::app {
namespace {

// Besides answering 0 to every message, its address serves below to recognise the kind that was
// found.
intptr_t QuietProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// The two parts have the same members, so only their types can keep them apart in PartOf. The
// initial 0 shows that a part is newly made.
struct CounterPart : ProgramPart {
  int value = 0;
};
struct OtherPart : ProgramPart {
  int value = 0;
};

// The two programs get different values, which are then read back through the frames alone. A
// lookup that went through anything shared by the process would give one program's value for the
// other's window.
TEST(Program, EachWindowReachesTheProgramOfItsOwnAdapter) {
  Program first, second;
  headless::HeadlessAdapter a, b;
  // Attaching links both ways: the program's services point to the adapter, and ProgramOf finds
  // the program from the adapter. The window lookups below depend on it.
  AttachProgram(a, first);
  AttachProgram(b, second);
  EXPECT_EQ(first.services.adapter, &a);
  EXPECT_EQ(&ProgramOf(a), &first);
  EXPECT_EQ(&ProgramOf(b), &second);

  ui::FrameSpec spec;
  spec.className = "Lyrshell";
  spec.proc = QuietProc;
  ui::FrameWindow* frameA = a.createFrame(spec);
  ui::FrameWindow* frameB = b.createFrame(spec);
  ASSERT_NE(frameA, nullptr);
  ASSERT_NE(frameB, nullptr);
  // Only the first program's services are filled. The second's stay unset, so its frame shows what
  // the lookups give then: a null MDI client and a line height of 16.
  first.services.frame = frameA;
  first.services.mdiClient = frameA->mdiClient();
  first.services.textLineHeight = 21;
  second.masterMode = 1;
  std::strcpy(second.settings.lastReplace.dir, "/b/");
  AddHistory(second.histories.dir, "/b");

  EXPECT_EQ(&ProgramOf(frameA), &first);
  EXPECT_EQ(MdiClient(frameA), frameA->mdiClient());
  EXPECT_EQ(MdiClient(frameB), nullptr);
  EXPECT_EQ(TextLineHeight(frameA), 21);
  EXPECT_EQ(TextLineHeight(frameB), 16);
  EXPECT_FALSE(InMasterMode(frameA));
  EXPECT_TRUE(InMasterMode(frameB));
  EXPECT_STREQ(SettingsOf(frameA).lastReplace.dir, "");
  EXPECT_STREQ(SettingsOf(frameB).lastReplace.dir, "/b/");
  EXPECT_EQ(HistoriesOf(frameA).dir.count(), 0);
  EXPECT_EQ(HistoriesOf(frameB).dir.count(), 1);

  // The kinds of one program are not the other's.
  first.kinds.add({.className = kResultsClass, .proc = QuietProc});
  // Adding a kind to the program does not register its class with the adapter, and createChild
  // needs the latter. The same call succeeds once registerClass has run.
  ui::Window* child = frameA->mdiClient()->createChild(kResultsClass, 0);
  EXPECT_EQ(child, nullptr);  // the class itself was not registered with the adapter
  ASSERT_TRUE(a.registerClass({kResultsClass, QuietProc, ""}));
  child = frameA->mdiClient()->createChild(kResultsClass, 0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(KindOf(child).proc, &QuietProc);
  // A kind that is not found comes back as an empty one with a null className, so callers test
  // that member. KindOf answers a null window the same way.
  EXPECT_EQ(second.kinds.find(kResultsClass).className, nullptr);
  EXPECT_EQ(KindOf(nullptr).className, nullptr);
}

// A part is made when first asked for and then kept: the 7 is still there at the second call. The
// first program was asked for two types and the second for one, hence the sizes 2 and 1.
TEST(Program, APartIsMadeOncePerProgramAndType) {
  Program first, second;
  PartOf<CounterPart>(first).value = 7;
  EXPECT_EQ(PartOf<CounterPart>(first).value, 7);
  EXPECT_EQ(PartOf<OtherPart>(first).value, 0);
  EXPECT_EQ(PartOf<CounterPart>(second).value, 0);
  EXPECT_EQ(first.parts.size(), 2u);
  EXPECT_EQ(second.parts.size(), 1u);
}

// Replacing keeps the place of the earlier kind: after three adds there are two kinds, and the
// replace class is still at index 0, now with "b.ico".
TEST(ChildKinds, ALaterKindOfTheSameClassReplacesTheEarlierOne) {
  ChildKinds kinds;
  kinds.add({.className = kReplaceClass, .iconFile = "a.ico"});
  // This is the only kind with an openFile function, which is what fileOpener() goes by.
  kinds.add({.className = kEditorClass, .openFile = [](Program&, const std::string&) {}});
  kinds.add({.className = kReplaceClass, .iconFile = "b.ico"});
  ASSERT_EQ(kinds.all().size(), 2u);
  EXPECT_STREQ(kinds.all()[0].className, kReplaceClass);
  EXPECT_STREQ(kinds.find(kReplaceClass).iconFile, "b.ico");
  EXPECT_STREQ(kinds.fileOpener().className, kEditorClass);
  EXPECT_EQ(kinds.find(kResultsClass).className, nullptr);

  // A name added with a null procedure looks the same to findDialog as one never added, and can
  // still be given a procedure later.
  kinds.addDialog("dlgConfig", nullptr);
  EXPECT_EQ(kinds.findDialog("dlgConfig"), nullptr);
  auto proc = [](ui::Dialog*, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 1; };
  kinds.addDialog("dlgConfig", proc);
  EXPECT_NE(kinds.findDialog("dlgConfig"), nullptr);
  EXPECT_EQ(kinds.findDialog("DLGCONFIG"), nullptr);  // compared exactly
}

}  // namespace
}  // namespace lyr::app
