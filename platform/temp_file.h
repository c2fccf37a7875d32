// A temporary file that disappears when it is closed.
#pragma once

#include <cstdio>

namespace lyr::platform {

// Creates a temporary file open for reading and writing in binary mode (no translation), in
// $TMPDIR or /tmp. It has no name left on disk: closing it (fclose) removes it, and so does the
// end of the process. Returns null when it cannot be created.
std::FILE* OpenTempFile();

}  // namespace lyr::platform
