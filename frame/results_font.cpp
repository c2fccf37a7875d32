// The choice of the results font and its use by the open windows.
#include "frame/results_font.h"

#include "frame/child_kinds.h"
#include "frame/services.h"
#include "frame/settings.h"

namespace lyr::frame {

namespace {

ui::FontDescription Current() {
  ui::FontDescription d;
  d.face = ResultsFont.face;
  d.weight = ResultsFont.weight;
  d.height = ResultsFont.height;
  d.fixedPitch = true;
  return d;
}

void FillSlots(const ui::FontDescription& d) {
  for (auto& slot : Services.fonts) slot = d;
}

}  // namespace

void ApplyLoadedResultsFont(bool complete) {
  for (auto& slot : Services.fonts) slot.reset();
  if (complete) {
    FillSlots(Current());
    // Editor windows keep the system font until the user chooses a font during the run.
    Services.fonts[kEditorFontSlot].reset();
  }
}

bool ChooseResultsFont(ui::Adapter& adapter) {
  ui::FontDescription d = Current();
  if (!adapter.chooseFont(nullptr, d, true)) return false;
  ResultsFont.face = d.face.substr(0, FontDescription::kFaceNameMax);
  ResultsFont.weight = d.weight;
  ResultsFont.height = d.height;
  FillSlots(Current());
  if (Services.mdiClient) {
    for (ui::Window* child : Services.mdiClient->children()) {
      const ChildKind kind = KindOf(child);
      if (kind.setFont) kind.setFont(child, CurrentFont(kResultsFontSlot));
    }
  }
  return true;
}

}  // namespace lyr::frame
