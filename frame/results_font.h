// The choice of the results font and its use by the open windows.
#pragma once

#include "app/program.h"
#include "platform/ui/adapter.h"

namespace lyr::frame {

// Offers the font chooser (no owner, fixed-pitch fonts only) from the current description of the
// program attached to `adapter`. On a choice: the description takes it, all three current-font
// slots get it, and every open child whose kind sets fonts (results and replace windows; editor
// windows take it when next made) gets it on its text control. A cancel changes nothing. Returns
// whether a font was chosen.
bool ChooseResultsFont(ui::Adapter& adapter);

// After the settings were loaded: the slots take the description when it was complete.
void ApplyLoadedResultsFont(app::Program& program, bool complete);

}  // namespace lyr::frame
