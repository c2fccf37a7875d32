// Images of the program as Qt pixmaps and icons: the resources' palette images, the standard
// toolbar images (theme icons with drawings of our own as fallback) and icon files.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>

#include "platform/ui/templates.h"

namespace lyr::qt {

// The image drawn from its palette rows; ' ' is transparent.
QPixmap ImagePixmap(const ui::Image& image);
// Square `size` tile number `index` of a strip.
QPixmap ImageTile(const ui::Image& image, int index, int size);
// A toolbar image: standard ones below kStandardImageCount, else the program's own strips.
QIcon ToolbarIcon(const ui::ToolbarTemplate& toolbar, int image);
// An icon file; a null icon when it is missing or unreadable.
QIcon IconFile(const std::string& path);

}  // namespace lyr::qt
