// The results window and the search dialog plugged into the frame.
#pragma once

namespace lyr::app {
struct Program;
}

namespace lyr::results {

// Registers the "MdiGrep" kind (window procedure, icon "grep.ico", Stop, Update, Print to file,
// the file for Edit, the results font) and the "dlgConfig" dialog with the settings and
// histories of `program`, into its registry. main calls it at start-up; calling it again changes
// nothing.
void RegisterResultsKind(app::Program& program);

}  // namespace lyr::results
