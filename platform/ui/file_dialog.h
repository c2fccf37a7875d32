// The open/save file record shared by the program's file choosers.
#pragma once

#include <cstdint>
#include <string>

namespace lyr::ui {

class Window;

enum : uint32_t {
  OFN_OVERWRITEPROMPT = 0x2,  // save: ask before replacing an existing file
  OFN_HIDEREADONLY = 0x4,
  OFN_FILEMUSTEXIST = 0x1000,  // open: only an existing file
  OFN_NOTESTFILECREATE = 0x10000,
  OFN_EXPLORER = 0x80000,
  OFN_LONGNAMES = 0x200000,
};

constexpr int kFileNameCapacity = 1024;

// One record, kept from one use to the next: `fileName` proposes the name and receives the
// choice (at most kFileNameCapacity - 1 bytes; a longer choice is refused as cancelled).
struct FileNameRecord {
  Window* owner = nullptr;
  std::string fileName;
  std::string title;
  uint32_t flags = 0;
};

}  // namespace lyr::ui
