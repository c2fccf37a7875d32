// The results window and the search dialog plugged into the frame.
#pragma once

namespace lyr::results {

// Registers the "MdiGrep" kind (window procedure, icon "grep.ico", Stop, Update, Print to file,
// the file for Edit, the results font) and the "dlgConfig" dialog with the program's settings
// and histories. Runs at start-up by itself; calling it again changes nothing.
void RegisterResultsKind();

}  // namespace lyr::results
