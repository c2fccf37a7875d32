// The Qt tree and rich text view mark the spans their finder gives, in the found colours, on a
// light and on a dark palette.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTextEdit>
#include <QTreeWidget>

#include "platform/qt/palette.h"
#include "platform/qt/qt_controls.h"
#include "platform/ui/controls.h"
#include "qt/support/child_fixture.h"

namespace lyr::qt {
namespace {

// How many pixels of the widget are near `color` (antialiasing blends the edges of glyphs).
int PixelsNear(QWidget* widget, const QColor& color) {
  const QImage image = widget->grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
              std::abs(c.blue() - color.blue()) <
          60)
        ++n;
    }
  return n;
}

class MarksTest : public testing::ChildFixture {};

TEST_F(MarksTest, ALineItemShowsItsSpansInTheFoundColour) {
  for (const char* name : {"light", "dark"}) {
    ui::Tree* tree = child_->createTree({10, 10, 400, 200});
    ASSERT_NE(tree, nullptr);
    QWidget* widget = static_cast<QtTree*>(tree)->widget();
    widget->setPalette(*NamedPalette(name));
    const ui::TreeItem file = tree->insertSorted("/a.c, 1 ligne(s).");
    tree->insertChildren(file, {"ligne    1: int needle; needle needle needle"});
    tree->setExpanded(file, true);
    const QColor found = FoundColors(widget->palette()).text;
    EXPECT_EQ(PixelsNear(widget, found), 0) << name;  // no finder: nothing marked
    tree->setMarker([](std::string_view text) {
      std::vector<ui::TextSpan> spans;
      for (size_t at = text.find("needle"); at != std::string_view::npos;
           at = text.find("needle", at + 6))
        spans.push_back({at, 6});
      return spans;
    });
    widget->update();
    EXPECT_GT(PixelsNear(widget, found), 20) << name;
    EXPECT_EQ(tree->marks(file), std::vector<ui::TextSpan>{}) << name;  // a file item: none
  }
}

TEST_F(MarksTest, AnEditorLineShowsItsSpansInTheFoundColour) {
  ui::RichText* view = child_->createRichText({10, 10, 400, 200});
  ASSERT_NE(view, nullptr);
  view->setContent({{"int a;\ncaf\xc3\xa9 needle needle needle\n", ""}});
  QWidget* widget = static_cast<QtRichText*>(view)->widget();
  const QColor found = FoundColors(widget->palette()).text;
  EXPECT_EQ(PixelsNear(widget, found), 0);
  std::string asked;
  view->markLine(1, [&asked](std::string_view line) {
    asked = line;
    return std::vector<ui::TextSpan>{{6, 6}, {13, 6}, {20, 6}};
  });
  EXPECT_EQ(asked, "caf\xc3\xa9 needle needle needle");  // the line's bytes
  const QList<QTextEdit::ExtraSelection> marked =
      static_cast<QTextEdit*>(widget)->extraSelections();
  ASSERT_EQ(marked.size(), 3);
  EXPECT_EQ(marked[0].cursor.selectedText(), "needle");  // after a two-byte character
  EXPECT_GT(PixelsNear(widget, found), 20);
  view->markLine(7, [](std::string_view) { return std::vector<ui::TextSpan>{{0, 1}}; });
  EXPECT_TRUE(static_cast<QTextEdit*>(widget)->extraSelections().isEmpty());
}

}  // namespace
}  // namespace lyr::qt
