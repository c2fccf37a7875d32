// A temporary file that disappears when it is closed.
#pragma once

#include <cstdio>
#include <system_error>

namespace lyr::platform {

// Creates a temporary file open for reading and writing in binary mode (no translation), in
// $TMPDIR or /tmp. It has no name left on disk: closing it (fclose) removes it, and so does the
// end of the process. Returns null when it cannot be created.
std::FILE* OpenTempFile();
// The same; when the file cannot be created, `reason` says why (an errno value of the generic
// category), else it is cleared.
std::FILE* OpenTempFile(std::error_code& reason);

}  // namespace lyr::platform
