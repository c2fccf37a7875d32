// ReplaceRequest: what one replace run is asked to do, as plain data, and its option bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replace/script.h"

namespace lyr::replace {

// ReplaceOptions: the option bits of `ReplaceRequest::options`, stored as they are in the settings
// ("replace option"). Their own names: the search's SearchFlags use other bits (whole word is 0x0C
// there).
enum ReplaceOptions : uint32_t {
  kReplaceIgnoreCase = 0x1,
  kReplaceRecurse = 0x2,
  kReplaceWholeWord = 0x4,
};

// What a run does with the files it reaches.
enum class PreviewMode {
  Off,      // a normal run
  Preview,  // writes nothing: every file it would change goes to ReplaceSink::filePreview
  Apply,    // rewrites a file only while it is as the preview before it saw it
};

// The longest texts a user may give (the dialog cuts them there, lyrreplace refuses longer ones):
// the base directory, the file mask and the exclusion mask.
constexpr size_t kMaxDirectory = 1023;
constexpr size_t kMaxFileMask = 1023;
constexpr size_t kMaxExcludeMask = 1023;
constexpr int kMaxThreads = 1024;  // the most worker threads a run uses

// The inputs of one run, filled by the dialog or the command line and not changed by the run.
// Texts are byte strings.
struct ReplaceRequest {
  std::string baseDir;      // the run adds the separator '/' at its end when it lacks one
  std::string fileMask;     // empty: every file
  std::string excludeMask;  // empty: every file is excluded
  uint32_t options = 0;     // ReplaceOptions
  uint32_t mode = 0;        // ReplaceMode
  std::vector<ReplaceRule> rules;
  // A selected file that is a link to a file outside the base directory: true rewrites the file
  // it points to (the link stays); false skips it with its reason.
  bool followLinks = false;
  PreviewMode previewMode = PreviewMode::Off;
  // The threads that rewrite files: 1 rewrites them one after the other on the run's own
  // thread, each made durable on its own; more rewrite them on a pool of that many workers
  // (replace_pool.h), made durable together. What the run reports is the same either way.
  int threads = 1;
};

}  // namespace lyr::replace
