// The choice of the results font and its use by the open windows.
#include "frame/results_font.h"

namespace lyr::frame {

namespace {

// Keeps the font slots and the open child windows in step with the font held in the settings.
// After loading, the slots are emptied and then filled only from a complete font. After a choice
// by the user, the settings are updated first, the slots are filled from them, and the open
// children are given the font last.
ui::FontDescription Current(const app::Settings& settings) {
  ui::FontDescription d;
  d.face = settings.resultsFont.face;
  d.weight = settings.resultsFont.weight;
  d.height = settings.resultsFont.height;
  d.fixedPitch = true;
  return d;
}

void FillSlots(app::FrameServices& services, const ui::FontDescription& d) {
  for (auto& slot : services.fonts) slot = d;
}

}  // namespace

void ApplyLoadedResultsFont(app::Program& program, bool complete) {
  for (auto& slot : program.services.fonts) slot.reset();
  if (complete) {
    FillSlots(program.services, Current(program.settings));
    // Editor windows keep the system font until the user chooses a font during the run.
    program.services.fonts[app::kEditorFontSlot].reset();
  }
}

bool ChooseResultsFont(ui::Adapter& adapter) {
  app::Program& program = app::ProgramOf(adapter);
  app::FontDescription& font = program.settings.resultsFont;
  ui::FontDescription d = Current(program.settings);
  if (!adapter.chooseFont(nullptr, d, true)) return false;
  font.face = d.face.substr(0, app::FontDescription::kFaceNameMax);
  font.weight = d.weight;
  font.height = d.height;
  // The description is built again from the settings and not taken from the chooser, so the slots
  // hold the face name as cut to kFaceNameMax, the same one that is saved.
  FillSlots(program.services, Current(program.settings));
  if (ui::MdiClient* mdi = program.services.mdiClient) {
    const app::FrameServices& services = program.services;
    const ui::FontDescription* chosen =
        services.fonts[app::kResultsFontSlot] ? &*services.fonts[app::kResultsFontSlot] : nullptr;
    for (ui::Window* child : mdi->children()) {
      const app::ChildKind kind = program.kinds.find(child->className());
      // A kind without this callback is passed over, and its open windows stay as they are.
      if (kind.setFont) kind.setFont(child, chosen);
    }
  }
  return true;
}

}  // namespace lyr::frame
