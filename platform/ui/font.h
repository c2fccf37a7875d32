// A font description: the fields the program keeps of a font (face, weight, height).
#pragma once

#include <string>

namespace lyr::ui {

struct FontDescription {
  std::string face;  // at most 31 characters
  int weight = 0;    // 400 normal, 700 bold
  int height = 0;    // negative: the character height in pixels
  bool fixedPitch = true;
  friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

}  // namespace lyr::ui
