// The search configuration dialog on the headless adapter: filling, Search with its checks,
// Set default, Default, Binary, Browse and the word length limit.
#include "results/search_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"
#include "platform/paths.h"
#include "resources/registry.h"

namespace lyr::search {
namespace {

namespace fs = std::filesystem;
using headless::TemplateDialog;

// Drives the search configuration dialog through a headless adapter and checks what it shows,
// stores and hands on. SetUp gives the dialog a host made of callbacks and two Saved records, the
// last search and the defaults; the dialog reads and writes these buffers in place through the
// pointers from fields(). A test sets a record before Open(), acts on the controls, then looks at
// the records and at added_ and opened_, where the callbacks log histories and queries. A search
// changes last_, so tests that loop over cases reset what they depend on.
struct Saved {
  char dir[1024] = "", mask[1024] = "", word1[1024] = "", word2[1024] = "";
  int32_t option = 0, wordLink = 0;
  // One size serves all four buffers, so they must stay equally long.
  SearchFields fields() { return {dir, mask, word1, word2, &option, &wordLink, sizeof dir}; }
};

class SearchDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    // canonical() resolves symbolic links in the temporary path, so that it equals the current
    // directory that an empty "dir" turns into.
    dir_ = fs::canonical(fs::temp_directory_path()) /
           ("lyr_search_dialog_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src" / "sub");
    SearchDialogHost host;
    host.last = last_.fields();
    host.defaults = defaults_.fields();
    host.excludeMask = [] { return "*.exe *.dll"; };
    // A call appends two entries to each of the four lists and clears none, so the item counts
    // show how often it ran.
    host.fillHistories = [this](ui::Dialog* d) {
      for (int control : {kCtlDir, kCtlMask, kCtlWord1, kCtlWord2})
        for (const std::string& h : history_) d->addItem(control, h);
    };
    host.addHistories = [this](const char* d, const char* m, const char* w1, const char* w2) {
      added_.push_back(std::string(d) + "|" + m + "|" + w1 + "|" + w2);
    };
    host.openResults = [this](const SearchQuery& q) {
      if (!openSucceeds_) return false;
      opened_.push_back(q);
      return true;
    };
    app::AttachProgram(adapter_, program_);
    SetSearchDialogHost(program_, std::move(host));
  }
  void TearDown() override {
    // Leave the directory before removing it, as a test may have made it the current one.
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }
  // Both forms of the dialog come from one template; the mode handed to DlgConfigProc decides
  // which buttons show and which record fills the fields.
  TemplateDialog* Open(intptr_t mode) {
    const ui::DialogTemplate* templ = res::FindDialog("dlgConfig");
    EXPECT_NE(templ, nullptr);
    return static_cast<TemplateDialog*>(
        adapter_.createDialog(*templ, DlgConfigProc, mode, nullptr));
  }
  // A new-search dialog with the fields typed as given.
  TemplateDialog* Typed(const std::string& dir, const std::string& word1,
                        const std::string& word2 = "") {
    TemplateDialog* d = Open(kNewSearch);
    d->type(kCtlDir, dir);
    d->type(kCtlMask, "*.c *.h");
    d->type(kCtlWord1, word1);
    d->type(kCtlWord2, word2);
    return d;
  }
  std::string src() const { return (dir_ / "src").string(); }

  fs::path saved_, dir_;
  // Members are destroyed in reverse order, so this must be declared before adapter_.
  app::Program program_;  // outlives the adapter
  headless::HeadlessAdapter adapter_;
  Saved last_, defaults_;
  std::vector<std::string> history_{"h1", "h2"};
  std::vector<std::string> added_;
  std::vector<SearchQuery> opened_;  // the queries of the windows opened
  bool openSucceeds_ = true;
};

TEST_F(SearchDialog, NewSearchShowsTheLastSearch) {
  std::strcpy(last_.mask, "*.txt");
  std::strcpy(last_.word1, "foo");
  std::strcpy(last_.word2, "bar");
  last_.option = kRecurse | kWholeWordEnd | kBinary | kFollowLinks;
  last_.wordLink = kLinkXor;
  fs::current_path(dir_);
  TemplateDialog* d = Open(kNewSearch);
  EXPECT_EQ(d->caption(), "Config new search");
  EXPECT_TRUE(d->isVisible(kCtlSearch));
  EXPECT_TRUE(d->isVisible(kCtlDefault));
  EXPECT_FALSE(d->isVisible(kCtlSetDefault));
  // An empty "dir" becomes the current directory.
  EXPECT_EQ(d->text(kCtlDir), dir_.string());
  // The resolved directory is also written back to the record, before any search.
  EXPECT_STREQ(last_.dir, dir_.string().c_str());
  EXPECT_EQ(d->text(kCtlMask), "*.txt");
  EXPECT_EQ(d->text(kCtlWord2), "bar");
  EXPECT_TRUE(d->isChecked(kCtlRecurse));
  EXPECT_TRUE(d->isChecked(kCtlWholeWord));  // the box shows bit 0x08
  EXPECT_FALSE(d->isChecked(kCtlIgnoreCase));
  EXPECT_TRUE(d->isChecked(kCtlFollowLinks));
  EXPECT_TRUE(d->isChecked(kCtlXor));
  EXPECT_FALSE(d->isChecked(kCtlAnd) || d->isChecked(kCtlOr));
  // Binary applied: the locked controls are disabled.
  for (int control : BinaryLockedControls) EXPECT_FALSE(d->isEnabled(control)) << control;
  EXPECT_EQ(d->itemCount(kCtlWord1), 2);
}

TEST_F(SearchDialog, GrepDefaultsShowTheDefaultSearchAndAndForZero) {
  std::strcpy(defaults_.dir, "/tmp");
  std::strcpy(defaults_.word1, "def");
  defaults_.option = kWholeWordStart;  // bit 0x04 alone: the box shows 0x08, unchecked
  defaults_.wordLink = 0;
  TemplateDialog* d = Open(kGrepDefaults);
  EXPECT_EQ(d->caption(), "Set default param");
  EXPECT_TRUE(d->isVisible(kCtlSetDefault));
  EXPECT_FALSE(d->isVisible(kCtlSearch));
  EXPECT_EQ(d->text(kCtlDir), "/tmp");
  EXPECT_EQ(d->text(kCtlWord1), "def");
  EXPECT_FALSE(d->isChecked(kCtlWholeWord));
  // A stored 0 searches as and: the And button shows it.
  EXPECT_TRUE(d->isChecked(kCtlAnd));
  EXPECT_FALSE(d->isChecked(kCtlOr) || d->isChecked(kCtlXor));
  for (int control : BinaryLockedControls) EXPECT_TRUE(d->isEnabled(control)) << control;
}

// Regression: after Default with no default link no button was checked, and the search ran with
// the last search's xor.
TEST_F(SearchDialog, DefaultShowsExactlyOneLinkAndTheSearchUsesIt) {
  for (const int32_t stored : {0, 7, int32_t{kLinkOr}, int32_t{kLinkXor}, int32_t{kLinkAnd}}) {
    // The search in each pass stores its link in last_, so xor is put back to tell a leftover link
    // from the default's.
    last_.wordLink = kLinkXor;
    defaults_.wordLink = stored;
    TemplateDialog* d = Typed(src(), "a", "b");
    d->click(kCtlDefault);
    // Default refills the directory too, and this test leaves defaults_.dir unset, so a real one
    // is put back for the search.
    d->setText(kCtlDir, src());
    int checked = 0;
    uint8_t shown = 0;
    for (const LinkButton* b = LinkButtonTable; b->control != 0; ++b)
      if (d->isChecked(b->control)) ++checked, shown = b->link;
    ASSERT_EQ(checked, 1) << stored;
    // Or and xor are shown as stored; 0 and the unknown 7 both have to show as and.
    EXPECT_EQ(shown, stored == kLinkOr || stored == kLinkXor ? stored : kLinkAnd) << stored;
    d->click(kCtlSearch);
    ASSERT_FALSE(opened_.empty());
    EXPECT_EQ(opened_.back().link, shown) << stored;
  }
}

TEST_F(SearchDialog, SearchBuildsTheRequestAndStoresTheLastSearch) {
  struct Case {
    std::vector<int> checks;  // clicked
    std::string word1, word2;
    int32_t storedLink;
    std::string reqWord1, reqWord2;
    uint32_t flags;
    uint8_t link;
  };
  // In the joker row the outer stars go and inner runs shrink to one, so "**ab***cd**" becomes
  // "ab*cd", while a word of stars alone stays "***". With ignore case the request is in lower
  // case: "BaR" becomes "bar". A row with a stored 0 and no link button clicked expects and.
  const Case cases[] = {
      {{kCtlIgnoreCase, kCtlOr}, "Foo", "BaR", 0, "foo", "bar", kIgnoreCase, kLinkOr},
      {{kCtlJoker, kCtlRecurse},
       "**ab***cd**",
       "***",
       0,
       "ab*cd",
       "***",
       kJoker | kRecurse,
       kLinkAnd},
      // The last search's link is shown and taken.
      {{kCtlWholeWord}, "a", "b", kLinkXor, "a", "b", kWholeWord, kLinkXor},
      {{kCtlAnd, kCtlBinary}, "x", "", 0, "x", "", kBinary, kLinkAnd},
      {{kCtlRecurse, kCtlFollowLinks}, "x", "", 0, "x", "", kRecurse | kFollowLinks, kLinkAnd},
  };
  for (const Case& c : cases) {
    // A click toggles a box, so an option kept from the previous row would be switched off by it.
    last_.option = 0;  // each dialog starts from the last search
    last_.wordLink = c.storedLink;
    TemplateDialog* d = Typed(src(), c.word1, c.word2);
    for (int control : c.checks) d->click(control);
    const size_t before = opened_.size();
    d->click(kCtlSearch);
    ASSERT_EQ(opened_.size(), before + 1) << c.word1;
    ASSERT_TRUE(d->ended());
    const SearchQuery& r = opened_.back();
    EXPECT_EQ(r.baseDir, src() + "/");
    EXPECT_EQ(r.fileMask, "*.c *.h");
    EXPECT_EQ(r.excludeMask, "*.exe *.dll");
    EXPECT_EQ(r.word1, c.reqWord1);
    EXPECT_EQ(r.word2, c.reqWord2);
    EXPECT_EQ(r.flags, c.flags) << c.word1;
    EXPECT_EQ(r.link, c.link) << c.word1;
    // The last search keeps the words as typed and the directory with its separator.
    EXPECT_STREQ(last_.dir, (src() + "/").c_str());
    EXPECT_STREQ(last_.word1, c.word1.c_str());
    EXPECT_STREQ(last_.word2, c.word2.c_str());
    EXPECT_EQ(last_.option, static_cast<int32_t>(c.flags));
    EXPECT_EQ(last_.wordLink, c.link);
    // The histories get the directory as typed.
    EXPECT_EQ(added_.back(), src() + "|*.c *.h|" + c.word1 + "|" + c.word2);
  }
}

TEST_F(SearchDialog, InvalidPathKeepsTheDialogOpen) {
  TemplateDialog* d = Typed((dir_ / "missing").string(), "w");
  // Enter works as the Search button here. The path check comes before the histories and the
  // window, so neither callback may have run.
  d->pressEnter();
  EXPECT_FALSE(d->ended());
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(added_.empty());
  ASSERT_EQ(adapter_.messageBoxes().size(), 1u);
  EXPECT_EQ(adapter_.messageBoxes()[0].text, "Invalid path");
  EXPECT_EQ(adapter_.messageBoxes()[0].caption, "Lyrshell");
  EXPECT_EQ(adapter_.messageBoxes()[0].flags, ui::MB_ICONERROR);
}

// Byte 255 is an ordinary character of a word: it must reach both the query and the stored record
// unchanged.
TEST_F(SearchDialog, WordWithByte255IsSearchedWithoutWarning) {
  TemplateDialog* d = Typed(src(), "a\xff");
  adapter_.answerMessageBox(ui::IDABORT);  // an answer no box should ask for
  d->click(kCtlSearch);
  EXPECT_TRUE(d->ended());
  EXPECT_TRUE(adapter_.messageBoxes().empty());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].word1, "a\xff");
  EXPECT_STREQ(last_.word1, "a\xff");
}

TEST_F(SearchDialog, WindowThatCannotBeMadeEndsTheDialogAllTheSame) {
  openSucceeds_ = false;
  TemplateDialog* d = Typed(src(), "w");
  // The dialog has to close although openResults returns false; opened_ stays empty because the
  // callback returns before logging the query.
  d->click(kCtlSearch);
  EXPECT_TRUE(d->ended());
  EXPECT_TRUE(opened_.empty());
}

TEST_F(SearchDialog, WordsLongerThanARequestHoldsCannotBeTypedNorSearched) {
  const std::string longWord(60, 'w');
  // type() stops at the field's limit, 50 of the 60 characters, whereas setText() below gets past
  // it. Word 1 therefore fits, and the one message concerns word 2.
  TemplateDialog* d = Typed(src(), longWord, longWord);
  EXPECT_EQ(d->text(kCtlWord1), std::string(kMaxWordLength, 'w'));
  EXPECT_EQ(d->text(kCtlWord2).size(), kMaxWordLength);
  // A longer word put in by the program (an old history or settings file) is refused, not cut.
  d->setText(kCtlWord2, longWord);
  d->click(kCtlSearch);
  EXPECT_FALSE(d->ended());
  EXPECT_TRUE(opened_.empty());
  ASSERT_EQ(adapter_.messageBoxes().size(), 1u);
  EXPECT_EQ(adapter_.messageBoxes()[0].text, "Word 2 is longer than 50 characters.");
}

TEST_F(SearchDialog, EnterAndSetDefaultStoreTheDefaults) {
  defaults_.wordLink = kLinkOr;
  TemplateDialog* d = Open(kGrepDefaults);
  d->type(kCtlDir, "/some/dir");
  d->type(kCtlMask, "*.cpp");
  d->type(kCtlWord1, "Alpha");
  d->type(kCtlWord2, "");
  d->click(kCtlIgnoreCase);
  d->click(kCtlBinary);
  // In this mode Enter stores the defaults and opens no window. Unlike Search, it adds no
  // separator to the directory.
  d->pressEnter();
  EXPECT_TRUE(d->ended());
  EXPECT_TRUE(opened_.empty());
  EXPECT_STREQ(defaults_.dir, "/some/dir");  // as typed
  EXPECT_STREQ(defaults_.mask, "*.cpp");
  EXPECT_STREQ(defaults_.word1, "Alpha");
  EXPECT_EQ(defaults_.option, static_cast<int32_t>(kIgnoreCase | kBinary));
  EXPECT_EQ(defaults_.wordLink, kLinkOr);  // no button checked: the stored link stays
}

TEST_F(SearchDialog, DefaultButtonTakesTheDefaultsAndAppendsTheHistoriesAgain) {
  std::strcpy(defaults_.word1, "dflt");
  defaults_.option = kJoker;
  TemplateDialog* d = Open(kNewSearch);
  d->click(kCtlDefault);
  d->click(kCtlDefault);
  EXPECT_EQ(d->text(kCtlWord1), "dflt");
  EXPECT_TRUE(d->isChecked(kCtlJoker));
  // Two entries from opening and two from each Default click: 2 + 2 + 2 = 6.
  EXPECT_EQ(d->itemCount(kCtlMask), 6);
  // Default changes the fields, not the mode: Search is still on show.
  EXPECT_TRUE(d->isVisible(kCtlSearch));
}

TEST_F(SearchDialog, BinaryLocksAndUnlocksItsControls) {
  TemplateDialog* d = Open(kNewSearch);
  d->click(kCtlBinary);
  for (int control : BinaryLockedControls) EXPECT_FALSE(d->isEnabled(control)) << control;
  // Word 1 is not among the locked controls, as a binary search still takes a word.
  EXPECT_TRUE(d->isEnabled(kCtlWord1));
  d->click(kCtlBinary);
  for (int control : BinaryLockedControls) EXPECT_TRUE(d->isEnabled(control)) << control;
}

TEST_F(SearchDialog, BrowseTakesTheChosenDirectoryOnlyOnOk) {
  TemplateDialog* d = Typed(src(), "w");
  // The handler is set before the click because the browser runs modally inside it. Choosing
  // "[sub]" enters that directory and Enter accepts it, which gives a path ending in a separator.
  adapter_.onModal("GETDIRNAME", [](TemplateDialog& browser) {
    // itemCount is asked again on each pass, since choosing an entry can change the list.
    for (int i = 0; i < browser.itemCount(kit::kDirList); ++i)
      if (browser.itemText(kit::kDirList, i) == "[sub]") browser.chooseItem(kit::kDirList, i);
    browser.pressEnter();
  });
  d->click(kCtlBrowse);
  EXPECT_EQ(d->text(kCtlDir), src() + "/sub/");
  adapter_.onModal("GETDIRNAME", [](TemplateDialog& browser) { browser.pressEscape(); });
  d->click(kCtlBrowse);
  EXPECT_EQ(d->text(kCtlDir), src() + "/sub/");
}

TEST_F(SearchDialog, EscapeClosesWithoutASearch) {
  // Valid fields are typed first, so that nothing but Escape explains the missing search.
  TemplateDialog* d = Typed(src(), "w");
  d->pressEscape();
  EXPECT_TRUE(d->ended());
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(added_.empty());
}

}  // namespace
}  // namespace lyr::search
