// The walk of a tree whose directory listings are read ahead by helper threads.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dir_walk.h"

namespace lyr::search {

// Whether the visitor is expected to walk into the directory `name` of `directory` (ending with
// '/'). Only steers what is listed ahead: the visitor still decides.
using EnterGuess = std::function<bool(std::string_view directory, std::string_view name)>;

// Walks `directory` exactly as platform::DirWalker::walk does: the same visits and entering() calls
// in the same order on the caller's thread, the same loop check by identity, the same reports of
// unlistable directories. Meanwhile `listers` helper threads list (and identify) ahead of the walk
// the subdirectories that `guess` says will be entered, the nearest in walk order first, and the
// subdirectories of those, until a few thousand listings are kept (then only those of the
// directories on the walk's path); a directory reached again through a loop of links is not listed
// below. A directory no helper has begun when the walk reaches it is listed on the caller's
// thread. Returns Quit when the visitor quit, else Continue; the helpers have ended when
// it returns.
platform::WalkStep WalkListedAhead(std::string_view directory, platform::WalkVisitor& visitor,
                                   const EnterGuess& guess, int listers);

}  // namespace lyr::search
