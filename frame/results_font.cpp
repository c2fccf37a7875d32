// The choice of the results font and its use by the open windows.
#include "frame/results_font.h"

#include "app/child_kinds.h"
#include "app/services.h"
#include "app/settings.h"

namespace lyr::frame {

namespace {

ui::FontDescription Current() {
  ui::FontDescription d;
  d.face = app::ResultsFont.face;
  d.weight = app::ResultsFont.weight;
  d.height = app::ResultsFont.height;
  d.fixedPitch = true;
  return d;
}

void FillSlots(const ui::FontDescription& d) {
  for (auto& slot : app::Services.fonts) slot = d;
}

}  // namespace

void ApplyLoadedResultsFont(bool complete) {
  for (auto& slot : app::Services.fonts) slot.reset();
  if (complete) {
    FillSlots(Current());
    // Editor windows keep the system font until the user chooses a font during the run.
    app::Services.fonts[app::kEditorFontSlot].reset();
  }
}

bool ChooseResultsFont(ui::Adapter& adapter) {
  ui::FontDescription d = Current();
  if (!adapter.chooseFont(nullptr, d, true)) return false;
  app::ResultsFont.face = d.face.substr(0, app::FontDescription::kFaceNameMax);
  app::ResultsFont.weight = d.weight;
  app::ResultsFont.height = d.height;
  FillSlots(Current());
  if (app::Services.mdiClient) {
    for (ui::Window* child : app::Services.mdiClient->children()) {
      const app::ChildKind kind = app::KindOf(child);
      if (kind.setFont) kind.setFont(child, app::CurrentFont(app::kResultsFontSlot));
    }
  }
  return true;
}

}  // namespace lyr::frame
