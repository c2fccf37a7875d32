// Images of the program as Qt pixmaps and icons.
#include "platform/qt/qt_images.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>

namespace lyr::qt {

namespace {

// One character stands for one palette entry: '0' to '9' are 0 to 9, 'a' is 10 and 'z' is 35. Any
// other character gives -1, which ImagePixmap() leaves transparent.
int PaletteIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
  return -1;
}

// Our own pictures of the standard images, used when the desktop's theme has none.
QPixmap DrawStandard(int image) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  // Outlines in the palette's text colour, so that they show on a light and on a dark toolbar.
  const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
  g.setPen(QPen(ink, 1.2));
  switch (image) {
    case ui::STD_FIND:  // a magnifying glass
      g.setBrush(QColor(200, 230, 255));
      g.drawEllipse(QRectF(2, 2, 8, 8));
      // The handle is drawn with a thicker pen than the lens.
      g.setPen(QPen(ink, 2.5));
      g.drawLine(QPointF(9, 9), QPointF(14, 14));
      break;
    case ui::STD_REPLACE:  // two arrows, one above the other
      g.drawLine(QPointF(2, 5), QPointF(13, 5));
      g.drawLine(QPointF(10, 2), QPointF(13, 5));
      g.drawLine(QPointF(10, 8), QPointF(13, 5));
      g.drawLine(QPointF(14, 11), QPointF(3, 11));
      g.drawLine(QPointF(6, 8), QPointF(3, 11));
      g.drawLine(QPointF(6, 14), QPointF(3, 11));
      break;
    case ui::STD_FILESAVE:  // a disk
      g.setBrush(QColor(60, 90, 170));
      g.drawRect(QRectF(2, 2, 12, 12));
      // Later shapes cover earlier ones, so the white part has to be drawn after the body of the
      // disk.
      g.setBrush(Qt::white);
      g.drawRect(QRectF(4, 2, 8, 5));
      break;
    case ui::STD_PRINT:  // a printer
      g.setBrush(Qt::white);
      g.drawRect(QRectF(4, 1, 8, 6));
      g.setBrush(QColor(150, 150, 150));
      g.drawRect(QRectF(1, 6, 14, 6));
      g.setBrush(Qt::white);
      g.drawRect(QRectF(4, 10, 8, 5));
      break;
    case ui::STD_FILEOPEN: {  // an open folder
      g.setBrush(QColor(240, 200, 80));
      QPainterPath path;
      path.moveTo(1, 4);
      path.lineTo(6, 4);
      path.lineTo(7, 6);
      path.lineTo(14, 6);
      path.lineTo(14, 14);
      path.lineTo(1, 14);
      path.closeSubpath();
      g.drawPath(path);
      break;
    }
    default:
      // An image without a picture of its own gets an empty frame, so its button is not blank.
      g.drawRect(QRectF(2, 2, 12, 12));
      break;
  }
  return p;
}

// Icon names of the freedesktop standard. The empty name finds no theme icon, so ToolbarIcon()
// falls back to DrawStandard().
const char* ThemeName(int image) {
  switch (image) {
    case ui::STD_FIND:
      return "edit-find";
    case ui::STD_REPLACE:
      return "edit-find-replace";
    case ui::STD_FILESAVE:
      return "document-save";
    case ui::STD_PRINT:
      return "document-print";
    case ui::STD_FILEOPEN:
      return "document-open";
    default:
      return "";
  }
}

}  // namespace

QPixmap ImagePixmap(const ui::Image& image) {
  QImage img(image.width, image.height, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  // Missing rows and rows shorter than the width are allowed; the rest of the picture stays
  // transparent.
  for (int y = 0; y < image.height && y < static_cast<int>(image.rows.size()); ++y) {
    const char* row = image.rows[static_cast<size_t>(y)];
    for (int x = 0; x < image.width && row[x]; ++x) {
      // 'b' gives 11 and so needs a palette of at least 12 colours, otherwise the pixel is
      // skipped. The entry is written as ARGB, with its alpha.
      const int k = PaletteIndex(row[x]);
      if (k >= 0 && k < static_cast<int>(image.palette.size()))
        img.setPixel(x, y, image.palette[static_cast<size_t>(k)]);
    }
  }
  return QPixmap::fromImage(img);
}

QPixmap ImageTile(const ui::Image& image, int index, int size) {
  // The tiles lie side by side: index 2 at size 16 takes the columns 32 to 47. The whole strip is
  // converted on each call.
  return ImagePixmap(image).copy(index * size, 0, size, size);
}

QIcon ToolbarIcon(const ui::ToolbarTemplate& toolbar, int image) {
  if (image < ui::kStandardImageCount)
    return QIcon::fromTheme(ThemeName(image), QIcon(DrawStandard(image)));
  // Numbers after the standard images run on through the strips. With 16-pixel tiles and a first
  // strip 64 wide, n = 5 passes its 4 tiles and becomes tile 1 of the second strip. imageSize must
  // not be 0, as it divides the width.
  int n = image - ui::kStandardImageCount;
  for (const ui::Image* strip : toolbar.images) {
    const int tiles = strip->width / toolbar.imageSize;
    if (n < tiles) return QIcon(ImageTile(*strip, n, toolbar.imageSize));
    n -= tiles;
  }
  // A number beyond the last strip gives a null icon.
  return QIcon();
}

QIcon IconFile(const std::string& path) {
  if (path.empty() || !QFileInfo::exists(QString::fromStdString(path))) return QIcon();
  QIcon icon(QString::fromStdString(path));
  // QIcon accepts a file it cannot read as an image and is not null then. Without any size it is
  // replaced by a null icon, so callers can test isNull().
  return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

}  // namespace lyr::qt
