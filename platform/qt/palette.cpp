// Colours that follow the desktop's palette.
#include "platform/qt/palette.h"

#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cstring>

namespace lyr::qt {

// Picks colours that stay legible on light and dark backgrounds. The split is at HSL lightness
// 128: ReadableTextColor uses it to decide whether to lighten a colour, and FoundColors uses it
// again for the strength of its marking. NamedPalette works apart from them and builds a whole
// palette from the Fusion style's own. No state is kept between calls.
bool IsDark(const QColor& background) { return background.lightness() < 128; }

std::optional<QColor> ReadableTextColor(uint32_t rgb, const QColor& background) {
  // The mask drops the top byte, so 0xFF000000 counts as black too.
  if ((rgb & 0xFFFFFF) == 0) return std::nullopt;
  const QColor color = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  if (!IsDark(background)) return color;
  // The same hue and saturation, light enough to stand out from a dark background.
  const int lightness = std::max(color.lightness(), 170);
  // On a dark base 0xC03000 has lightness (192 + 0) / 2 = 96 and is raised to 170; a colour
  // already lighter than 170 keeps its lightness.
  return QColor::fromHsl(color.hslHue(), color.hslSaturation(), lightness);
}

FoundTextColors FoundColors(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Base);
  const QColor text = ReadableTextColor(0xC03000, base).value_or(palette.color(QPalette::Text));
  QColor background = text;
  // Alpha is out of 255, so the marking covers about 27% on a dark base and 18% on a light one.
  background.setAlpha(IsDark(base) ? 70 : 45);
  return {text, background};
}

std::optional<QPalette> NamedPalette(const char* name) {
  if (!name) return std::nullopt;
  QStyle* fusion = QStyleFactory::create("Fusion");
  if (!fusion) return std::nullopt;
  QPalette palette = fusion->standardPalette();
  // The caller owns a style made by the factory; the palette is a copy and outlives it.
  delete fusion;
  if (std::strcmp(name, "light") == 0) return palette;
  if (std::strcmp(name, "dark") != 0) return std::nullopt;
  const QColor window(53, 53, 53), base(35, 35, 35), text(225, 225, 225);
  const QColor disabled(127, 127, 127), highlight(42, 130, 218);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabled);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::red);
  palette.setColor(QPalette::Link, highlight.lighter(130));
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, Qt::black);
  palette.setColor(QPalette::Light, window.lighter(150));
  palette.setColor(QPalette::Midlight, window.lighter(125));
  palette.setColor(QPalette::Mid, window.darker(120));
  palette.setColor(QPalette::Dark, window.darker(150));
  palette.setColor(QPalette::Shadow, Qt::black);
  // Setting a role without a group sets it for every group, so the disabled colours must come
  // after the general ones or they would be overwritten.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabled);
  return palette;
}

}  // namespace lyr::qt
