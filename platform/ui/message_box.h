// Message box buttons, icons and answers (values as on the system the program was written for).
#pragma once

#include <cstdint>

namespace lyr::ui {

enum : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_BUTTONS = 0xF,  // mask of the button set
  MB_ICONERROR = 0x10,
  MB_ICONHAND = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_ICONASTERISK = 0x40,
  MB_ICONS = 0xF0,  // mask of the icon
};

enum : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

// The answers a box with `flags` can give, in button order (the first is the default).
inline int MessageBoxButtons(uint32_t flags, int* answers) {
  switch (flags & MB_BUTTONS) {
    case MB_OKCANCEL:
      answers[0] = IDOK, answers[1] = IDCANCEL;
      return 2;
    case MB_ABORTRETRYIGNORE:
      answers[0] = IDABORT, answers[1] = IDRETRY, answers[2] = IDIGNORE;
      return 3;
    case MB_YESNOCANCEL:
      answers[0] = IDYES, answers[1] = IDNO, answers[2] = IDCANCEL;
      return 3;
    case MB_YESNO:
      answers[0] = IDYES, answers[1] = IDNO;
      return 2;
    case MB_RETRYCANCEL:
      answers[0] = IDRETRY, answers[1] = IDCANCEL;
      return 2;
    default:
      answers[0] = IDOK;
      return 1;
  }
}

}  // namespace lyr::ui
