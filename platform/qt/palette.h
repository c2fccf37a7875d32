// Colours that follow the desktop's palette: text colours made readable on a light or dark
// background, and the palette chosen by LYRSHELL_PALETTE for a desktop without a Qt theme.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>
#include <optional>

namespace lyr::qt {

// Whether a background colour is dark (its lightness below the middle).
bool IsDark(const QColor& background);

// The colour a run of text of colour `rgb` (0xRRGGBB) is shown in on `background`: none (the
// palette's text colour) for black, the design's colour for plain text; any other colour as it
// is on a light background and as a light colour of the same hue on a dark one, so that it stays
// readable in both.
std::optional<QColor> ReadableTextColor(uint32_t rgb, const QColor& background);

// The colours of the words a search found, marked in a results tree or an editor line: a text
// colour readable on the palette's base and a faint background of the same hue.
struct FoundTextColors {
  QColor text;
  QColor background;
};
FoundTextColors FoundColors(const QPalette& palette);

// The palette named by `name`: "dark" a dark palette and "light" the style's standard light
// palette, both for the Fusion style; nothing for any other name (the desktop's palette stays).
std::optional<QPalette> NamedPalette(const char* name);

}  // namespace lyr::qt
