// Rules both adapters follow when they build a dialog from its template.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/ui/templates.h"

namespace lyr::ui {

// The radio group of the control at `index`: the run of consecutive radio buttons around it,
// which a kGroup control starts anew. Returns [first, last) of template indexes; an index that
// is no radio button gives {index, index + 1}.
std::pair<size_t, size_t> RadioGroupOf(const DialogTemplate& templ, size_t index);

// The template index of the first control numbered `id`; templ.controls.size() when none.
size_t FindControl(const DialogTemplate& templ, int id);

}  // namespace lyr::ui
