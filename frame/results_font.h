// The choice of the results font and its use by the open windows.
#pragma once

#include "platform/ui/adapter.h"

namespace lyr::frame {

// Offers the font chooser (no owner, fixed-pitch fonts only) from the current description. On a
// choice: the description takes it, all three current-font slots get it, and every open child
// whose kind sets fonts (results and replace windows; editor windows take it when next made)
// gets it on its text control. A cancel changes nothing. Returns whether a font was chosen.
bool ChooseResultsFont(ui::Adapter& adapter);

// After the settings were loaded: the slots take the description when it was complete.
void ApplyLoadedResultsFont(bool complete);

}  // namespace lyr::frame
