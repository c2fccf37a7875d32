// Which vector instructions the scans of a text run use: 32-byte ones where the processor has
// them, else 16-byte ones.
#pragma once

namespace lyr::search {

// Whether the scans use the 32-byte instructions (the processor has them and they are not
// turned off).
bool WideVectors();
// Turns the 32-byte scans off (or on again, where the processor has them), so that both kinds
// can be held against each other.
void AllowWideVectors(bool allow);

}  // namespace lyr::search
